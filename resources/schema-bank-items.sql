-- The bank letter in the standard format asks about fourteen items. Items 1
-- and 2 are the deposit and loan tables; items 3 to 14 are kept here, one
-- table per item (two for item 6, guarantees each way), any number of lines
-- per bank. Each line carries its bank as the deposit and loan lines do:
-- BankID is the bank's ClientID, BankName a copy made when the line was
-- entered. A bank and item without a line means the company has no such
-- business with that bank: the letter strikes the item through.
-- Account sets made before these tables existed get them, with their header
-- texts, when opened (this file, then schema-bank-captions.sql where the
-- account set keeps header texts).

-- 3. Accounts closed in the period.
CREATE TABLE BankClosed (
  ClosedID     INTEGER PRIMARY KEY AUTOINCREMENT,
  BankID       INTEGER,
  BankName     TEXT(100) COLLATE NOCASE,
  AccountName  TEXT(100) COLLATE NOCASE,
  BankAccount  TEXT(50)  COLLATE NOCASE,
  CurrencyName TEXT(20)  COLLATE NOCASE,
  CloseDate    DATE
);

-- 4. Entrusted loans the company lends through the bank.
CREATE TABLE BankEntrustLend (
  EntrustID     INTEGER PRIMARY KEY AUTOINCREMENT,
  BankID        INTEGER,
  BankName      TEXT(100) COLLATE NOCASE,
  AccountName   TEXT(100) COLLATE NOCASE,
  SettleAccount TEXT(50)  COLLATE NOCASE,
  OtherParty    TEXT(100) COLLATE NOCASE,
  CurrencyName  TEXT(20)  COLLATE NOCASE,
  Rate          TEXT(30)  COLLATE NOCASE,
  Money         DOUBLE,
  StartDate     DATE,
  EndDate       DATE,
  Note          TEXT(200) COLLATE NOCASE
);

-- 5. Entrusted loans the company borrows through the bank.
CREATE TABLE BankEntrustBorrow (
  EntrustID     INTEGER PRIMARY KEY AUTOINCREMENT,
  BankID        INTEGER,
  BankName      TEXT(100) COLLATE NOCASE,
  AccountName   TEXT(100) COLLATE NOCASE,
  SettleAccount TEXT(50)  COLLATE NOCASE,
  OtherParty    TEXT(100) COLLATE NOCASE,
  CurrencyName  TEXT(20)  COLLATE NOCASE,
  Rate          TEXT(30)  COLLATE NOCASE,
  Money         DOUBLE,
  StartDate     DATE,
  EndDate       DATE,
  Note          TEXT(200) COLLATE NOCASE
);

-- 6 (1). Guarantees the company gives for others with the bank as beneficiary.
CREATE TABLE BankGuaranteeGiven (
  GuaranteeID   INTEGER PRIMARY KEY AUTOINCREMENT,
  BankID        INTEGER,
  BankName      TEXT(100) COLLATE NOCASE,
  Guaranteed    TEXT(100) COLLATE NOCASE,
  GuaranteeForm TEXT(50)  COLLATE NOCASE,
  CurrencyName  TEXT(20)  COLLATE NOCASE,
  Money         DOUBLE,
  EndDate       DATE,
  ContractNo    TEXT(50)  COLLATE NOCASE,
  Note          TEXT(200) COLLATE NOCASE
);

-- 6 (2). Guarantees the bank gives for the company (letters of guarantee,
-- standby letters of credit).
CREATE TABLE BankGuaranteeReceived (
  GuaranteeID   INTEGER PRIMARY KEY AUTOINCREMENT,
  BankID        INTEGER,
  BankName      TEXT(100) COLLATE NOCASE,
  Guaranteed    TEXT(100) COLLATE NOCASE,
  GuaranteeForm TEXT(50)  COLLATE NOCASE,
  CurrencyName  TEXT(20)  COLLATE NOCASE,
  Money         DOUBLE,
  EndDate       DATE,
  ContractNo    TEXT(50)  COLLATE NOCASE,
  Note          TEXT(200) COLLATE NOCASE
);

-- 7. Bank acceptances the company drew, accepted by the bank, not yet paid.
CREATE TABLE BankAcceptance (
  BillID        INTEGER PRIMARY KEY AUTOINCREMENT,
  BankID        INTEGER,
  BankName      TEXT(100) COLLATE NOCASE,
  BillNo        TEXT(50)  COLLATE NOCASE,
  SettleAccount TEXT(50)  COLLATE NOCASE,
  CurrencyName  TEXT(20)  COLLATE NOCASE,
  Money         DOUBLE,
  IssueDate     DATE,
  DueDate       DATE,
  Collateral    TEXT(200) COLLATE NOCASE
);

-- 8. Commercial bills discounted with the bank and not yet due.
CREATE TABLE BankDiscount (
  BillID       INTEGER PRIMARY KEY AUTOINCREMENT,
  BankID       INTEGER,
  BankName     TEXT(100) COLLATE NOCASE,
  BillNo       TEXT(50)  COLLATE NOCASE,
  Acceptor     TEXT(100) COLLATE NOCASE,
  CurrencyName TEXT(20)  COLLATE NOCASE,
  Money        DOUBLE,
  IssueDate    DATE,
  DueDate      DATE,
  DiscountDate DATE,
  DiscountRate TEXT(30)  COLLATE NOCASE,
  NetAmount    DOUBLE
);

-- 9. Commercial bills the company holds and the bank collects.
CREATE TABLE BankCollection (
  BillID       INTEGER PRIMARY KEY AUTOINCREMENT,
  BankID       INTEGER,
  BankName     TEXT(100) COLLATE NOCASE,
  BillNo       TEXT(50)  COLLATE NOCASE,
  Acceptor     TEXT(100) COLLATE NOCASE,
  CurrencyName TEXT(20)  COLLATE NOCASE,
  Money        DOUBLE,
  IssueDate    DATE,
  DueDate      DATE
);

-- 10. Irrevocable letters of credit the bank opened for the company, not
-- yet fulfilled.
CREATE TABLE BankCredit (
  CreditID     INTEGER PRIMARY KEY AUTOINCREMENT,
  BankID       INTEGER,
  BankName     TEXT(100) COLLATE NOCASE,
  CreditNo     TEXT(50)  COLLATE NOCASE,
  Beneficiary  TEXT(100) COLLATE NOCASE,
  CurrencyName TEXT(20)  COLLATE NOCASE,
  Money        DOUBLE,
  DueDate      DATE,
  Unused       DOUBLE
);

-- 11. Foreign-exchange contracts with the bank not yet settled.
CREATE TABLE BankForex (
  ContractID   INTEGER PRIMARY KEY AUTOINCREMENT,
  BankID       INTEGER,
  BankName     TEXT(100) COLLATE NOCASE,
  Category     TEXT(20)  COLLATE NOCASE,
  ContractNo   TEXT(50)  COLLATE NOCASE,
  CurrencyName TEXT(20)  COLLATE NOCASE,
  Money        DOUBLE,
  ExchangeRate TEXT(30)  COLLATE NOCASE,
  SettleDate   DATE
);

-- 12. Securities and title documents the bank keeps in custody.
CREATE TABLE BankCustody (
  CustodyID    INTEGER PRIMARY KEY AUTOINCREMENT,
  BankID       INTEGER,
  BankName     TEXT(100) COLLATE NOCASE,
  SecurityName TEXT(100) COLLATE NOCASE,
  SecurityCode TEXT(50)  COLLATE NOCASE,
  Quantity     TEXT(30)  COLLATE NOCASE,
  Money        DOUBLE
);

-- 13. Wealth-management products bought from the bank, not yet due.
CREATE TABLE BankWealth (
  ProductID    INTEGER PRIMARY KEY AUTOINCREMENT,
  BankID       INTEGER,
  BankName     TEXT(100) COLLATE NOCASE,
  ProductName  TEXT(100) COLLATE NOCASE,
  ProductType  TEXT(20)  COLLATE NOCASE,
  CurrencyName TEXT(20)  COLLATE NOCASE,
  Shares       TEXT(30)  COLLATE NOCASE,
  NetValue     TEXT(30)  COLLATE NOCASE,
  BuyDate      DATE,
  DueDate      DATE,
  Restricted   TEXT(100) COLLATE NOCASE
);

-- 14. Other matters.
CREATE TABLE BankOtherMatter (
  MatterID INTEGER PRIMARY KEY AUTOINCREMENT,
  BankID   INTEGER,
  BankName TEXT(100) COLLATE NOCASE,
  Matter   TEXT(500) COLLATE NOCASE
);

CREATE INDEX BankClosed_BankID ON BankClosed (BankID);
CREATE INDEX BankEntrustLend_BankID ON BankEntrustLend (BankID);
CREATE INDEX BankEntrustBorrow_BankID ON BankEntrustBorrow (BankID);
CREATE INDEX BankGuaranteeGiven_BankID ON BankGuaranteeGiven (BankID);
CREATE INDEX BankGuaranteeReceived_BankID ON BankGuaranteeReceived (BankID);
CREATE INDEX BankAcceptance_BankID ON BankAcceptance (BankID);
CREATE INDEX BankDiscount_BankID ON BankDiscount (BankID);
CREATE INDEX BankCollection_BankID ON BankCollection (BankID);
CREATE INDEX BankCredit_BankID ON BankCredit (BankID);
CREATE INDEX BankForex_BankID ON BankForex (BankID);
CREATE INDEX BankCustody_BankID ON BankCustody (BankID);
CREATE INDEX BankWealth_BankID ON BankWealth (BankID);
CREATE INDEX BankOtherMatter_BankID ON BankOtherMatter (BankID);
