-- A bank with three deposit accounts and only a placeholder loan row.
INSERT INTO Client (ClientID, ClientName, Address, Zip, Receiptor, Type) VALUES
  (25, '农业示范行', '农业路3号', '200003', '农柜员', 1);
INSERT INTO BankSaving (BankID, BankName, AccountName, BankAccount, CurrencyName, Money, Rate, Note) VALUES
  (25, '农业示范行', '星河制造', 'N-3', '人民币', 3, NULL, NULL),
  (25, '农业示范行', '星河制造', 'N-1', '人民币', 1, NULL, NULL),
  (25, '农业示范行', '星河制造', 'N-2', '人民币', 2, NULL, NULL);
INSERT INTO BankLoan (BankID, BankName, BankAccount) VALUES (25, '农业示范行', '');
