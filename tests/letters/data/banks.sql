-- Banks of the worked example: 工商示范行 with three deposits and two loans,
-- 建设示范行 with no deposit (its placeholder row) and one loan. Inserted in
-- the opposite order of their ClientID, which decides the letter numbers.
-- 交通示范行 has placeholders only and gets no letter; 邮储示范行 has a deposit
-- and no loan row at all, and gets its letter all the same.
INSERT INTO Client (ClientID, ClientName, Address, Zip, Receiptor, Type) VALUES
  (24, '邮储示范行', '邮储路5号', '200005', '邮柜员', 1),
  (23, '交通示范行', '交通路4号', '200004', '交柜员', 1),
  (22, '建设示范行', '建设路2号', '200002', '建柜员', 1),
  (21, '工商示范行', '工商路1号', '200001', '工柜员', 1);

INSERT INTO BankSaving (BankID, BankName, AccountName, BankAccount, CurrencyName, Money, Rate, Note) VALUES
  (21, '工商示范行', '星河制造', 'S-300', '人民币', 987.5, '0.35%', NULL),
  (21, '工商示范行', '星河制造', 'S-100', '美元', 12000.5, '0.20%', '外币户'),
  (21, '工商示范行', '星河制造', 'S-200', '人民币', 1234567.891, NULL, NULL),
  (22, '建设示范行', '', '', NULL, NULL, NULL, NULL),
  (23, '交通示范行', '', '', NULL, NULL, NULL, NULL),
  (24, '邮储示范行', '星河制造', 'Y-1', '人民币', 1, NULL, NULL);

INSERT INTO BankLoan (BankID, BankName, BankAccount, CurrencyName, Money, StartDate, EndDate, Rate, Interest, LoadCondition, Note) VALUES
  (21, '工商示范行', 'L-200', '人民币', 987.5, '2024-01-15', '2025-01-14', '3.45%', '12.5', '抵押', NULL),
  (21, '工商示范行', 'L-100', '人民币', 5000000, '2024-06-01', '2026-05-31', '3.10%', NULL, '信用', '续贷'),
  (22, '建设示范行', 'J-1', '美元', 800000, '2025-02-01', '2026-01-31', '4.00%', '100', '保证', NULL),
  (23, '交通示范行', '', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
