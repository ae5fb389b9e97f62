-- A demo engagement, applied on top of schema.sql (the build makes demo.cfz of
-- both). The audit firm, the audited company, its counterparties and banks are
-- made up; "示范市" is no real city. The balances stand as they would after the
-- input windows have been filled, ticked, numbered and saved.

BEGIN;

INSERT INTO Project (FirmName, Address, Tel, Fax, Zip, Contact, ClientName, BusinessType, BusinessYear)
VALUES ('衡信会计师事务所（示范）', '示范市人民路100号衡信大厦8楼', '0000-8800 1234', '0000-8800 1235',
        '100000', '李明', '示范市江南机械制造有限公司', '审计', '2025年12月31日');

-- Counterparties (Type 0).
INSERT INTO Client (ClientID, ClientName, Address, Zip, Receiptor, Type) VALUES
  (1,  '东海精密铸造有限公司',     '示范市东海区港城路18号',       '100001', '王海', 0),
  (2,  '北辰钢材贸易有限公司',     '示范市北辰区钢城大道266号',    '100002', '赵立新', 0),
  (3,  '华岳电气设备有限公司',     '示范市华岳路9号',              '100003', '孙晓', 0),
  (4,  '青禾包装材料有限公司',     '示范市青禾工业园3栋',          '100004', '周青', 0),
  (5,  '远帆物流有限公司',         '示范市远帆路58号',             '100005', '吴帆', 0),
  (6,  '金穗五金制品厂',           '示范市金穗镇工业区12号',       '100006', '郑金穗', 0),
  (7,  '恒通液压件有限公司',       '示范市恒通路77号',             '100007', '冯恒', 0),
  (8,  '新岸电子科技有限公司',     '示范市高新区新岸路1号',        '100008', '陈岸', 0),
  (9,  '瑞丰轴承有限公司',         '示范市瑞丰街6号',              '100009', '褚瑞丰', 0),
  (10, '临川涂料化工有限公司',     '示范市临川化工园区B区',        '100010', '卫临川', 0),
  (11, '安平机电设备安装有限公司', '示范市安平路300号',            '100011', '蒋安平', 0),
  (12, '星原工业自动化有限公司',   '示范市星原科技园5号楼',        '100012', '沈星', 0);

-- Banks (Type 1).
INSERT INTO Client (ClientID, ClientName, Address, Zip, Receiptor, Type) VALUES
  (13, '示范银行示范市分行营业部',     '示范市金融街1号',   '100100', '韩柜员', 1),
  (14, '示范商业银行高新支行',         '示范市高新区科技大道20号', '100101', '杨经理', 1),
  (15, '示范农村商业银行江南支行',     '示范市江南大道88号', '100102', '朱主任', 1);

-- Receivable/payable balances: ten of twelve ticked, numbered in name order.
INSERT INTO ARAP (selected, "No", ClientID, ClientName, Money1, Moeny2, Note) VALUES
  (1, '0001', 1,  '东海精密铸造有限公司',     1285600.00, NULL,      NULL),
  (1, '0003', 2,  '北辰钢材贸易有限公司',     NULL,       863250.5,  '预付款已冲抵'),
  (1, '0004', 3,  '华岳电气设备有限公司',     452000.00,  12000.5,   NULL),
  (1, '0010', 4,  '青禾包装材料有限公司',     NULL,       98765.43,  NULL),
  (1, '0008', 5,  '远帆物流有限公司',         35800.00,   NULL,      NULL),
  (1, '0009', 6,  '金穗五金制品厂',           0,          15420.00,  NULL),
  (1, '0005', 7,  '恒通液压件有限公司',       2310000.00, 450000.00, '含质保金'),
  (1, '0006', 8,  '新岸电子科技有限公司',     678912.34,  NULL,      NULL),
  (0, NULL,   9,  '瑞丰轴承有限公司',         5600.00,    NULL,      '金额较小，不发函'),
  (1, '0002', 10, '临川涂料化工有限公司',     NULL,       327500.00, NULL),
  (0, NULL,   11, '安平机电设备安装有限公司', NULL,       NULL,      NULL),
  (1, '0007', 12, '星原工业自动化有限公司',   1502300.75, 88000.00,  NULL);

-- Deposits: the first bank holds several accounts; the third has a loan only,
-- so its deposit row is the placeholder the deposit window adds (empty account).
INSERT INTO BankSaving (BankID, BankName, AccountName, BankAccount, CurrencyName, Money, Rate, Note) VALUES
  (13, '示范银行示范市分行营业部', '示范市江南机械制造有限公司', '6200 0001 0000 1001', '人民币', 3568420.16, '0.35%', '基本存款帐户'),
  (13, '示范银行示范市分行营业部', '示范市江南机械制造有限公司', '6200 0001 0000 1002', '人民币', 1200000.00, '1.45%', '定期存款'),
  (13, '示范银行示范市分行营业部', '示范市江南机械制造有限公司', '6200 0001 0000 2001', '美元',   85230.55,   '0.20%', NULL),
  (14, '示范商业银行高新支行',     '示范市江南机械制造有限公司', '7100 2233 4455 01',   '人民币', 987.5,      '0.35%', '一般存款帐户'),
  (15, '示范农村商业银行江南支行', '',                           '',                    NULL,     NULL,       NULL,    NULL);

-- Loans: the second bank has none (its row is the loan window's placeholder).
INSERT INTO BankLoan (BankID, BankName, BankAccount, CurrencyName, Money, StartDate, EndDate, Rate, Interest, LoadCondition, Note) VALUES
  (13, '示范银行示范市分行营业部', 'DK2025-0015', '人民币', 5000000, '2025-03-15', '2026-03-14', '3.45%', '0',     '抵押', '厂房抵押'),
  (14, '示范商业银行高新支行',     '',            NULL,     NULL,    NULL,         NULL,         NULL,    NULL,    NULL,   NULL),
  (15, '示范农村商业银行江南支行', 'JN-LN-2024-207', '人民币', 2000000, '2024-11-20', '2027-11-19', '3.60%', '5400', '保证', '由关联方担保'),
  (15, '示范农村商业银行江南支行', 'JN-LN-2025-033', '人民币', 800000,  '2025-06-01', '2026-05-31', '3.30%', NULL,   '信用', NULL);

COMMIT;
