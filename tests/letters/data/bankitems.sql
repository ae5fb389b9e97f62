-- A bank in every state the bank letters tell apart, entered in the opposite
-- order of their ClientID, which decides the letter numbers:
--   31 甲行: two deposits, no loan row at all       -> letter 0001
--   32 乙行: a loan, no deposit row at all          -> letter 0002
--   33 丙行: a deposit and a loan                   -> letter 0003
--   34 丁行: lines of items 3, 6 (2) and 14 only    -> letter 0004
--   35 戊行: placeholder rows only                  -> no letter
INSERT INTO Client (ClientID, ClientName, Address, Zip, Receiptor, Type) VALUES
  (35, '戊行', '戊路5号', '300005', '戊柜员', 1),
  (34, '丁行', '丁路4号', '300004', '丁柜员', 1),
  (33, '丙行', '丙路3号', '300003', '丙柜员', 1),
  (32, '乙行', '乙路2号', '300002', '乙柜员', 1),
  (31, '甲行', '甲路1号', '300001', '甲柜员', 1);

INSERT INTO BankSaving (BankID, BankName, AccountName, BankAccount, CurrencyName, Money, Rate, Note, AccountType,
                        Term, Pooled, Restriction) VALUES
  (31, '甲行', '星河制造', 'A-2', '人民币', 2000, '0.35%', NULL, '一般存款帐户', NULL, '否', '否'),
  (31, '甲行', '星河制造', 'A-1', '美元', 1500.5, NULL, NULL, '基本存款帐户', NULL, '否', '否'),
  (33, '丙行', '星河制造', 'C-1', '人民币', 3, '1.10%', '定期', '定期存款', '2024-07-01至2025-06-30', '否', '质押'),
  (35, '戊行', '', '', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

INSERT INTO BankLoan (BankID, BankName, BankAccount, CurrencyName, Money, StartDate, EndDate, Rate, Interest,
                      LoadCondition, Note, Collateral) VALUES
  (32, '乙行', 'L-2', '人民币', 800000, '2024-02-01', '2025-01-31', '3.60%', '1200', '保证', NULL, '星河控股'),
  (33, '丙行', 'L-3', '人民币', 5000000, '2024-06-01', '2026-05-31', '3.10%', NULL, '抵押', NULL, '厂房'),
  (35, '戊行', '', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

INSERT INTO BankClosed (BankID, BankName, AccountName, BankAccount, CurrencyName, CloseDate) VALUES
  (34, '丁行', '星河制造', 'D-0', '人民币', '2024-09-30');
INSERT INTO BankGuaranteeReceived (BankID, BankName, Guaranteed, GuaranteeForm, CurrencyName, Money, EndDate,
                                   ContractNo, Note) VALUES
  (34, '丁行', '星河制造有限公司', '保函', '人民币', 250000, '2025-03-31', 'BH-7', NULL);
INSERT INTO BankOtherMatter (BankID, BankName, Matter) VALUES
  (34, '丁行', '保管箱一个（编号 S-12）');
