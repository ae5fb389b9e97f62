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

-- What the standard bank letter asks beyond the balances: the firm's e-mail
-- and the company's fee account, the deposits' type and restrictions, what
-- secures each loan, and lines of some of items 3 to 14 (the other items
-- stay empty: the letters strike them through).
UPDATE Project SET Email = 'hanzheng@hengxin-demo.example', FeeAccount = '6200 0001 0000 1001';
UPDATE BankSaving SET AccountType = '基本存款帐户', Pooled = '否', Restriction = '否'
  WHERE BankAccount = '6200 0001 0000 1001';
UPDATE BankSaving SET AccountType = '定期存款', Term = '2025-07-01至2026-06-30', Pooled = '否',
  Restriction = '质押，为7号银行承兑汇票提供担保' WHERE BankAccount = '6200 0001 0000 1002';
UPDATE BankSaving SET AccountType = '一般存款帐户', Pooled = '否', Restriction = '否'
  WHERE BankAccount IN ('6200 0001 0000 2001', '7100 2233 4455 01');
UPDATE BankLoan SET Collateral = '厂房（示范房权证第0001号）' WHERE BankAccount = 'DK2025-0015';
UPDATE BankLoan SET Collateral = '示范市江南控股有限公司（保证人）' WHERE BankAccount = 'JN-LN-2024-207';

INSERT INTO BankClosed (BankID, BankName, AccountName, BankAccount, CurrencyName, CloseDate) VALUES
  (13, '示范银行示范市分行营业部', '示范市江南机械制造有限公司', '6200 0001 0000 3001', '人民币', '2025-09-30');
INSERT INTO BankAcceptance (BankID, BankName, BillNo, SettleAccount, CurrencyName, Money, IssueDate, DueDate, Collateral) VALUES
  (13, '示范银行示范市分行营业部', '1310 0051 0001 2025 1108 0000 0007', '6200 0001 0000 1001', '人民币', 600000, '2025-11-08', '2026-05-08', '定期存单质押（6200 0001 0000 1002）');
INSERT INTO BankGuaranteeGiven (BankID, BankName, Guaranteed, GuaranteeForm, CurrencyName, Money, EndDate, ContractNo, Note) VALUES
  (15, '示范农村商业银行江南支行', '示范市江南零部件有限公司', '连带责任保证', '人民币', 1500000, '2026-12-31', 'JNBZ-2025-011', '子公司借款');
INSERT INTO BankWealth (BankID, BankName, ProductName, ProductType, CurrencyName, Shares, NetValue, BuyDate, DueDate, Restricted) VALUES
  (14, '示范商业银行高新支行', '稳盈90天理财', '封闭式', '人民币', '2,000,000.00', '1.0125', '2025-11-15', '2026-02-13', '否');

COMMIT;

-- Replies, as they stand a few weeks after the letters went out on 8 January:
-- most counterparties have answered, two with differences that were explained,
-- one letter is answered by an alternative procedure, two are still out and
-- one is not sent yet. 瑞丰轴承 was first sent a letter under 0011 and then
-- dropped for its small amount; its reply is kept and shown as cancelled.
-- Counterparty letters point at their balance (ARAP key, the row order above),
-- bank letters at the bank.
BEGIN;

INSERT INTO Reply (Kind, LetterID, LetterNo, ClientName, SendDate, SendMethod, TrackingNo, Replied, ReplyDate,
                   ReplyMethod, Agreed, Confirmed1, Confirmed2, DiffReason, AltProcedure, Conclusion, Preparer,
                   Reviewer, Note) VALUES
  (0, 1,  '0001', '东海精密铸造有限公司', '2026-01-08', '快递', 'SF310022100001', 1, '2026-01-16', '快递', 1,
   NULL, NULL, NULL, NULL, '相符，可以确认', '张敏', '李明', NULL),
  (0, 10, '0002', '临川涂料化工有限公司', '2026-01-08', '快递', 'SF310022100002', 1, '2026-01-19', '邮寄', 0,
   NULL, 327500, NULL, NULL, '相符，可以确认', '张敏', '李明', NULL),
  (0, 2,  '0003', '北辰钢材贸易有限公司', '2026-01-08', '快递', 'SF310022100003', 1, '2026-01-20', '快递', 0,
   NULL, 853250.5, '12月29日到货的钢材10,000.00元，对方1月3日才入帐', NULL, '调节后相符，可以确认', '张敏', '李明', NULL),
  (0, 3,  '0004', '华岳电气设备有限公司', '2026-01-08', '电子函证', NULL, 1, '2026-01-12', '电子函证', 1,
   NULL, NULL, NULL, NULL, '相符，可以确认', '张敏', '李明', NULL),
  (0, 7,  '0005', '恒通液压件有限公司', '2026-01-08', '亲自送达', NULL, 1, '2026-01-22', '邮寄', 0,
   2260000, 450000, '对方未确认质保金50,000.00元', '检查销售合同、验收单及质保条款', '差异已落实，可以确认', '张敏', NULL, NULL),
  (0, 8,  '0006', '新岸电子科技有限公司', '2026-01-08', '快递', 'SF310022100006', 0, NULL, NULL, 0,
   NULL, NULL, NULL, '检查期后收款：2026年1月收回678,912.34元', '可以确认', '张敏', NULL, '两次催函未回'),
  (0, 12, '0007', '星原工业自动化有限公司', '2026-01-08', '快递', 'SF310022100007', 0, NULL, NULL, 0,
   NULL, NULL, NULL, NULL, NULL, '张敏', NULL, '1月20日已催函'),
  (0, 5,  '0008', '远帆物流有限公司', '2026-01-08', '邮寄', NULL, 0, NULL, NULL, 0,
   NULL, NULL, NULL, NULL, NULL, '张敏', NULL, NULL),
  (0, 4,  '0010', '青禾包装材料有限公司', '2026-01-09', '快递', 'SF310022100010', 1, '2026-01-15', '快递', 1,
   NULL, NULL, NULL, NULL, '相符，可以确认', '张敏', '李明', NULL),
  (0, 9,  '0011', '瑞丰轴承有限公司', '2026-01-08', '邮寄', NULL, 1, '2026-01-14', '邮寄', 1,
   NULL, NULL, NULL, NULL, NULL, '张敏', NULL, '金额较小，改为不函证'),
  (1, 13, '0001', '示范银行示范市分行营业部', '2026-01-07', '亲自送达', NULL, 1, '2026-01-13', '亲自送达', 1,
   NULL, NULL, NULL, NULL, '相符，可以确认', '王刚', '李明', NULL),
  (1, 14, '0002', '示范商业银行高新支行', '2026-01-07', '邮寄', NULL, 0, NULL, NULL, 0,
   NULL, NULL, NULL, NULL, NULL, '王刚', NULL, '已电话催询'),
  (1, 15, '0003', '示范农村商业银行江南支行', '2026-01-07', '邮寄', NULL, 1, '2026-01-21', '邮寄', 0,
   NULL, 2800000, NULL, NULL, '相符，可以确认', '王刚', '李明', '借款两笔均相符');

COMMIT;
