-- Counterparties and their balances: three ticked (inserted out of letter-number
-- order), one not ticked; a null payable, a zero receivable, twelve thousand
-- and a half; 丁公司's balance row has no Client row (no envelope for it).
INSERT INTO Client (ClientID, ClientName, Address, Zip, Receiptor, Type) VALUES
  (1, '甲公司', '甲城一路1号', '100001', '甲经理', 0),
  (2, '乙公司', NULL, '100002', '乙经理', 0),
  (3, '丙公司', '丙城三路3号', '100003', NULL, 0),
  (5, '戊公司', '戊城五路5号', '100005', '戊经理', 0);

INSERT INTO ARAP (selected, "No", ClientID, ClientName, Money1, Moeny2, Note) VALUES
  (1, '0002', 2, '乙公司', 0, 12000.5, '含质保金'),
  (1, '0001', 1, '甲公司', 1285600, NULL, NULL),
  (0, NULL, 5, '戊公司', 5, 5, NULL),
  (1, '0003', 3, '丙公司', NULL, 987.5, NULL);
