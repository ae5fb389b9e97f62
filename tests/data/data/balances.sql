-- Receivable/payable balances after filling, ticking and numbering. The balance
-- of ClientID 99 is ticked but its counterparty is gone from the master.
INSERT INTO Client (ClientID, ClientName, Address, Zip, Receiptor, Type) VALUES
  (1, 'Alpha Ltd', 'Alpha Road 1', '300001', 'Ann', 0),
  (2, '北方公司', '北方路2号', '300002', '北联系人', 0),
  (3, '东方公司', NULL, '300003', NULL, 0),
  (4, 'Bank X', 'X Street', '300004', 'Xu', 1);

INSERT INTO ARAP (ARAPID, selected, "No", ClientID, ClientName, Money1, Moeny2, Note) VALUES
  (1, 1, '0002', 1,  'Alpha Ltd',  100,  NULL,    NULL),
  (2, 1, '0001', 2,  '北方公司',   NULL, 12000.5, '备注乙'),
  (3, 0, NULL,   3,  '东方公司',   5,    5,       NULL),
  (4, 1, '0003', 99, '已删除公司', 7,    NULL,    NULL);
