-- Replies to the confirmation letters, kept by the two control sheets
-- ("往来函证回函情况表", "银行回函情况表"): at most one row per letter. A
-- counterparty letter is its ARAP row (LetterID = the ARAP key), a bank letter
-- its bank (LetterID = Client.ClientID). LetterNo and ClientName are copies
-- made at each save, so a row whose letter was dropped later still says whose
-- it was. The differences are not stored: they follow from the book amounts
-- and the confirmed amounts whenever the sheet is shown. Account sets made
-- before this table existed get it, with these header texts, when opened:
-- the program runs this file and schema-reply-captions.sql (the latter only
-- where the account set keeps header texts), then sets user_version to 2.
CREATE TABLE Reply (
  ReplyID      INTEGER PRIMARY KEY AUTOINCREMENT,
  Kind         SMALLINT NOT NULL DEFAULT 0,
  LetterID     INTEGER NOT NULL,
  LetterNo     TEXT(10)  COLLATE NOCASE,
  ClientName   TEXT(100) COLLATE NOCASE,
  SendDate     DATE,
  SendMethod   TEXT(20)  COLLATE NOCASE,
  TrackingNo   TEXT(50)  COLLATE NOCASE,
  Replied      BOOLEAN NOT NULL DEFAULT 0,
  ReplyDate    DATE,
  ReplyMethod  TEXT(20)  COLLATE NOCASE,
  Agreed       BOOLEAN NOT NULL DEFAULT 0,
  Confirmed1   DOUBLE,
  Confirmed2   DOUBLE,
  DiffReason   TEXT(255) COLLATE NOCASE,
  AltProcedure TEXT(255) COLLATE NOCASE,
  Conclusion   TEXT(100) COLLATE NOCASE,
  Preparer     TEXT(50)  COLLATE NOCASE,
  Reviewer     TEXT(50)  COLLATE NOCASE,
  Note         TEXT(200) COLLATE NOCASE
);
CREATE UNIQUE INDEX Reply_Letter ON Reply (Kind, LetterID);
