-- A new engagement: three counterparties and two banks, nothing filled yet.
INSERT INTO Project (FirmName, Address, Tel, Fax, Zip, Contact, ClientName, BusinessType, BusinessYear)
VALUES ('测试会计师事务所', '测试路1号', '000-1', '000-2', '000000', '张三', '测试被审计公司', '审计', '2024年12月31日');

INSERT INTO Client (ClientID, ClientName, Address, Zip, Receiptor, Type) VALUES
  (1, '甲公司', '甲地址', '100001', '甲联系人', 0),
  (2, '乙公司', '乙地址', '100002', '乙联系人', 0),
  (3, '丙公司', '丙地址', '100003', '丙联系人', 0),
  (4, '银行A', 'A地址', '200001', 'A联系人', 1),
  (5, '银行B', 'B地址', '200002', 'B联系人', 1);
