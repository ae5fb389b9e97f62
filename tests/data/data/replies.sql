-- Letters and replies in every state the control sheets tell apart.
--
-- Counterparty letters (ticked balances, in number order):
--   0001 A公司  reply agrees in full                      -> 回函相符
--   0002 B公司  reply confirms less receivable            -> 回函不符, difference 200
--   0003 C公司  sent, no reply, nothing else done          -> 已发函, counted as unanswered
--   0004 D公司  no reply, alternative procedure done       -> 未回函·已替代
--   0005 F公司  nothing known yet (no reply row)           -> 待发函, counted as unanswered
-- and two lines kept for letters no longer made: E公司 (unticked after its
-- reply was typed) and a balance deleted since (LetterID 77).
--
-- Bank letters (banks with a deposit or loan line, by ClientID):
--   0001 戊银行 (10)  deposits 100, no reply
--   0002 甲银行 (11)  deposits 987.5 + 12000.5, reply agrees
--   0003 丁银行 (14)  loans 987.5 + 500000, reply confirms 500000 of loans
-- and 乙银行 (12), which has no letter (its deposit row has no account) but a
-- kept reply.
INSERT INTO Project (FirmName, Address, Tel, Fax, Zip, Contact, ClientName, BusinessType, BusinessYear)
VALUES ('测试会计师事务所', '测试路1号', '000-1', '000-2', '000000', '张三', '测试被审计公司', '审计', '2024年12月31日');

INSERT INTO Client (ClientID, ClientName, Address, Zip, Receiptor, Type) VALUES
  (1, 'A公司', NULL, NULL, NULL, 0),
  (2, 'B公司', NULL, NULL, NULL, 0),
  (3, 'C公司', NULL, NULL, NULL, 0),
  (4, 'D公司', NULL, NULL, NULL, 0),
  (5, 'E公司', NULL, NULL, NULL, 0),
  (6, 'F公司', NULL, NULL, NULL, 0),
  (11, '甲银行', NULL, NULL, NULL, 1),
  (12, '乙银行', NULL, NULL, NULL, 1),
  (13, '丙银行', NULL, NULL, NULL, 1),
  (14, '丁银行', NULL, NULL, NULL, 1),
  (10, '戊银行', NULL, NULL, NULL, 1);

INSERT INTO ARAP (ARAPID, selected, "No", ClientID, ClientName, Money1, Moeny2, Note) VALUES
  (1, 1, '0001', 1, 'A公司', 1000,  NULL,   NULL),
  (2, 1, '0002', 2, 'B公司', 5000,  300,    NULL),
  (3, 1, '0003', 3, 'C公司', NULL,  2500.5, NULL),
  (4, 1, '0004', 4, 'D公司', 800,   NULL,   NULL),
  (5, 0, NULL,   5, 'E公司', 600,   NULL,   NULL),
  (6, 1, '0005', 6, 'F公司', 100,   NULL,   NULL);

INSERT INTO BankSaving (SavingID, BankID, BankName, AccountName, BankAccount, CurrencyName, Money, Rate, Note) VALUES
  (1, 11, '甲银行', '公司', 'B-002', '人民币', 987.5, NULL, NULL),
  (2, 11, '甲银行', '公司', 'A-001', '美元', 12000.5, NULL, NULL),
  (3, 11, '甲银行', '', '', NULL, 55, NULL, NULL),
  (4, 12, '乙银行', '公司', '', '人民币', 1, NULL, NULL),
  (5, 13, '丙银行', '', '', NULL, NULL, NULL, NULL),
  (6, 14, '丁银行', '', '', NULL, NULL, NULL, NULL),
  (7, 10, '戊银行', '公司', 'Z-1', '人民币', 100, NULL, NULL);

INSERT INTO BankLoan (LoanID, BankID, BankName, BankAccount, CurrencyName, Money, StartDate, EndDate, Rate, Interest, LoadCondition, Note) VALUES
  (1, 11, '甲银行', '', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2, 13, '丙银行', '', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3, 14, '丁银行', 'L-9', '人民币', 987.5, NULL, NULL, NULL, NULL, NULL, NULL),
  (4, 14, '丁银行', 'L-1', '人民币', 500000, NULL, NULL, NULL, NULL, NULL, NULL),
  (5, 10, '戊银行', '', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

INSERT INTO Reply (ReplyID, Kind, LetterID, LetterNo, ClientName, SendDate, SendMethod, TrackingNo, Replied, ReplyDate,
                   ReplyMethod, Agreed, Confirmed1, Confirmed2, DiffReason, AltProcedure, Conclusion, Preparer, Reviewer, Note) VALUES
  (1, 0, 1, '0001', 'A公司', '2025-01-06', '快递', 'SF1001', 1, '2025-01-15', '快递', 1, NULL, NULL, NULL, NULL, '可以确认', '王', '李', NULL),
  (2, 0, 2, '0002', 'B公司', '2025-01-06', '邮寄', NULL, 1, '2025-01-20', '邮寄', 0, 4800, 300, '在途货款200元', NULL, '调节后相符', '王', NULL, NULL),
  (3, 0, 3, '0003', 'C公司', '2025-01-06', '邮寄', NULL, 0, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, '王', NULL, NULL),
  (4, 0, 4, '0004', 'D公司', '2025-01-06', '亲自送达', NULL, 0, NULL, NULL, 0, NULL, NULL, NULL, '检查期后收款', '可以确认', '王', NULL, NULL),
  (5, 0, 5, '0005', 'E公司', '2025-01-06', '快递', NULL, 1, '2025-01-12', '快递', 0, 600, NULL, NULL, NULL, NULL, '王', NULL, '已改为不函证'),
  (6, 0, 77, '0009', '已删除公司', NULL, NULL, NULL, 0, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '余额已删除'),
  (7, 1, 11, '0002', '甲银行', '2025-01-05', '亲自送达', NULL, 1, '2025-01-10', '亲自送达', 1, NULL, NULL, NULL, NULL, NULL, '赵', NULL, NULL),
  (8, 1, 14, '0003', '丁银行', '2025-01-05', '邮寄', NULL, 1, '2025-01-18', '邮寄', 0, NULL, 500000, '贷款L-9已于期后归还', NULL, NULL, '赵', NULL, NULL),
  (9, 1, 12, '0004', '乙银行', '2025-01-05', '邮寄', NULL, 0, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, '赵', NULL, NULL);
