-- The blank account set (帐套). Every account set starts as a byte copy of the
-- file built from this script ("hz.sHZ" beside the program).
--
-- Declared types are what the program reads back as field types:
--   BOOLEAN -> Yes/No (1), SMALLINT -> Integer (3), INTEGER -> Long (4),
--   DOUBLE -> Double (7), DATE -> Date (8, stored as 'YYYY-MM-DD' text),
--   TEXT(n) -> Text (10) of at most n characters.
-- The key of each table is its first field, an auto-number that the program
-- never writes. Text compares and sorts without regard to letter case.
-- Rollback journal (SQLite's default): a closed account set is one file.
--
-- The field order is part of the format: the input windows address fields by
-- position (the grid's column i shows field i-1).

PRAGMA application_id = 1413568072; -- 0x54415648, 'TAVH' in the file's bytes
PRAGMA user_version = 1;

BEGIN;

-- The engagement: one row, written by the base-information dialog.
CREATE TABLE Project (
  FirmName     TEXT(100) COLLATE NOCASE,
  Address      TEXT(200) COLLATE NOCASE,
  Tel          TEXT(50)  COLLATE NOCASE,
  Fax          TEXT(50)  COLLATE NOCASE,
  Zip          TEXT(20)  COLLATE NOCASE,
  Contact      TEXT(50)  COLLATE NOCASE,
  ClientName   TEXT(100) COLLATE NOCASE,
  BusinessType TEXT(50)  COLLATE NOCASE,
  BusinessYear TEXT(50)  COLLATE NOCASE
);

-- Counterparties (Type 0) and banks (Type 1).
CREATE TABLE Client (
  ClientID   INTEGER PRIMARY KEY AUTOINCREMENT,
  ClientName TEXT(100) COLLATE NOCASE,
  Address    TEXT(200) COLLATE NOCASE,
  Zip        TEXT(20)  COLLATE NOCASE,
  Receiptor  TEXT(50)  COLLATE NOCASE,
  Type       SMALLINT NOT NULL DEFAULT 0
);

-- One receivable/payable balance per counterparty. ClientName is a copy made
-- when the row was created; "Moeny2" is the payable amount's field name.
CREATE TABLE ARAP (
  ARAPID     INTEGER PRIMARY KEY AUTOINCREMENT,
  selected   BOOLEAN NOT NULL DEFAULT 0,
  "No"       TEXT(10)  COLLATE NOCASE,
  ClientID   INTEGER,
  ClientName TEXT(100) COLLATE NOCASE,
  Money1     DOUBLE,
  Moeny2     DOUBLE,
  Note       TEXT(200) COLLATE NOCASE
);

-- Deposit accounts, any number per bank.
CREATE TABLE BankSaving (
  SavingID     INTEGER PRIMARY KEY AUTOINCREMENT,
  BankID       INTEGER,
  BankName     TEXT(100) COLLATE NOCASE,
  AccountName  TEXT(100) COLLATE NOCASE,
  BankAccount  TEXT(50)  COLLATE NOCASE,
  CurrencyName TEXT(20)  COLLATE NOCASE,
  Money        DOUBLE,
  Rate         TEXT(30)  COLLATE NOCASE,
  Note         TEXT(200) COLLATE NOCASE
);

-- Loans, any number per bank. "LoadCondition" is the loan conditions' field name.
CREATE TABLE BankLoan (
  LoanID        INTEGER PRIMARY KEY AUTOINCREMENT,
  BankID        INTEGER,
  BankName      TEXT(100) COLLATE NOCASE,
  BankAccount   TEXT(50)  COLLATE NOCASE,
  CurrencyName  TEXT(20)  COLLATE NOCASE,
  Money         DOUBLE,
  StartDate     DATE,
  EndDate       DATE,
  Rate          TEXT(30)  COLLATE NOCASE,
  Interest      TEXT(30)  COLLATE NOCASE,
  LoadCondition TEXT(200) COLLATE NOCASE,
  Note          TEXT(200) COLLATE NOCASE
);

-- The fills and the bank letters look rows up by their client: without these
-- indexes every bank's deposit and loan lines scan the whole table.
CREATE INDEX ARAP_ClientID ON ARAP (ClientID);
CREATE INDEX BankSaving_BankID ON BankSaving (BankID);
CREATE INDEX BankLoan_BankID ON BankLoan (BankID);

-- Column headers of the grids: Caption, else Description, else the field name.
CREATE TABLE FieldProperty (
  TableName   TEXT(64)  NOT NULL COLLATE NOCASE,
  FieldName   TEXT(64)  NOT NULL COLLATE NOCASE,
  Caption     TEXT(100),
  Description TEXT(255),
  PRIMARY KEY (TableName, FieldName)
);

INSERT INTO FieldProperty (TableName, FieldName, Caption, Description) VALUES
  ('Project', 'FirmName',     '事务所名称', '审计事务所的名称'),
  ('Project', 'Address',      '事务所地址', '审计事务所的地址'),
  ('Project', 'Tel',          '联系电话',   '审计事务所的电话'),
  ('Project', 'Fax',          '传真',       '审计事务所的传真'),
  ('Project', 'Zip',          '邮政编码',   '审计事务所的邮政编码'),
  ('Project', 'Contact',      '收件人',     '事务所联系人，回函的收件人'),
  ('Project', 'ClientName',   '公司名称',   '被审计单位的名称'),
  ('Project', 'BusinessType', '业务类型',   '审计或验资'),
  ('Project', 'BusinessYear', '业务年度',   '截止日期，例如 2025年12月31日'),

  ('Client', 'ClientID',   '编号',     '往来户或银行的编号'),
  ('Client', 'ClientName', '名称',     '往来户或银行的名称'),
  ('Client', 'Address',    '地址',     '邮寄地址'),
  ('Client', 'Zip',        '邮政编码', '邮政编码'),
  ('Client', 'Receiptor',  '联系人',   '对方的联系人'),
  ('Client', 'Type',       '类型',     '0 往来户，1 银行'),

  ('ARAP', 'ARAPID',     '序号',     NULL),
  ('ARAP', 'selected',   '选择',     '是否发出询证函'),
  ('ARAP', 'No',         '发函编号', '询证函编号，如 0001'),
  ('ARAP', 'ClientID',   '客户编号', '往来户的编号'),
  ('ARAP', 'ClientName', '名称',     '往来户的名称'),
  ('ARAP', 'Money1',     '应收款数', '应收款余额'),
  ('ARAP', 'Moeny2',     '应付款数', '应付款余额'),
  ('ARAP', 'Note',       '备注',     NULL),

  ('BankSaving', 'SavingID',     '序号',     NULL),
  ('BankSaving', 'BankID',       '银行编号', '银行的编号'),
  ('BankSaving', 'BankName',     '银行名称', NULL),
  ('BankSaving', 'AccountName',  '帐户名称', '存款帐户的户名'),
  ('BankSaving', 'BankAccount',  '银行帐号', '帐号为空的行不列入询证函'),
  ('BankSaving', 'CurrencyName', '币种',     NULL),
  ('BankSaving', 'Money',        '余额',     '存款余额'),
  ('BankSaving', 'Rate',         '利率',     NULL),
  ('BankSaving', 'Note',         '备注',     NULL),

  ('BankLoan', 'LoanID',        '序号',     NULL),
  ('BankLoan', 'BankID',        '银行编号', '银行的编号'),
  ('BankLoan', 'BankName',      '银行名称', NULL),
  ('BankLoan', 'BankAccount',   '帐户帐号', '帐号为空的行不列入询证函'),
  ('BankLoan', 'CurrencyName',  '币种',     NULL),
  ('BankLoan', 'Money',         '余额',     '借款余额'),
  ('BankLoan', 'StartDate',     '借款日期', NULL),
  ('BankLoan', 'EndDate',       '还款日期', NULL),
  ('BankLoan', 'Rate',          '利率',     NULL),
  ('BankLoan', 'Interest',      '未付利息', NULL),
  ('BankLoan', 'LoadCondition', '借款条件', '抵押、担保、信用等'),
  ('BankLoan', 'Note',          '备注',     NULL);

COMMIT;
