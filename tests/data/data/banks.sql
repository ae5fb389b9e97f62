-- Banks in every state the bank letters distinguish:
--   11 甲银行: two deposit accounts and a placeholder, a placeholder loan  -> letter
--   12 乙银行: a deposit account, no loan row at all                       -> letter
--   13 丙银行: placeholders only                                           -> no letter
--   14 丁银行: a placeholder deposit, two loans                            -> letter
INSERT INTO Client (ClientID, ClientName, Address, Zip, Receiptor, Type) VALUES
  (11, '甲银行', '甲银行路', '400011', '甲柜员', 1),
  (12, '乙银行', '乙银行路', '400012', '乙柜员', 1),
  (13, '丙银行', '丙银行路', '400013', '丙柜员', 1),
  (14, '丁银行', '丁银行路', '400014', '丁柜员', 1),
  (15, '往来户', '往来路', '400015', '往来人', 0);

INSERT INTO BankSaving (SavingID, BankID, BankName, AccountName, BankAccount, CurrencyName, Money, Rate, Note) VALUES
  (1, 11, '甲银行', '公司', 'B-002', '人民币', 987.5, '0.35%', NULL),
  (2, 11, '甲银行', '公司', 'A-001', '美元', 12000.5, NULL, '外币'),
  (3, 11, '甲银行', '', '', NULL, NULL, NULL, NULL),
  (4, 12, '乙银行', '公司', 'C-1', '人民币', 1, NULL, NULL),
  (5, 13, '丙银行', '', '', NULL, NULL, NULL, NULL),
  (6, 14, '丁银行', '', '', NULL, NULL, NULL, NULL);

INSERT INTO BankLoan (LoanID, BankID, BankName, BankAccount, CurrencyName, Money, StartDate, EndDate, Rate, Interest, LoadCondition, Note) VALUES
  (1, 11, '甲银行', '', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2, 13, '丙银行', '', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3, 14, '丁银行', 'L-9', '人民币', 987.5, '2025-01-15', '2026-01-14', '3.45%', '12.5', '抵押', NULL),
  (4, 14, '丁银行', 'L-1', '人民币', 500000, '2024-06-01', '2025-05-31', '3.10%', NULL, '信用', '续贷');
