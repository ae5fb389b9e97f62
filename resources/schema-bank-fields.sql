-- Fields the standard bank letter needs beyond those the engagement, deposit
-- and loan tables were made with. They trail the existing fields, so every
-- field keeps its position (the input windows address fields by position).
-- Account sets made before they existed get them when opened.

-- The firm's e-mail for the reply, and the company's account the bank may
-- charge the confirmation fee to.
ALTER TABLE Project ADD COLUMN Email TEXT(100) COLLATE NOCASE;
ALTER TABLE Project ADD COLUMN FeeAccount TEXT(100) COLLATE NOCASE;

-- Account type (basic, general, special, fixed ...), the term of a fixed
-- deposit, whether the account is part of a cash pool, and any freeze,
-- pledge or other restriction on its use ("否" when there is none).
ALTER TABLE BankSaving ADD COLUMN AccountType TEXT(20) COLLATE NOCASE;
ALTER TABLE BankSaving ADD COLUMN Term TEXT(50) COLLATE NOCASE;
ALTER TABLE BankSaving ADD COLUMN Pooled TEXT(10) COLLATE NOCASE;
ALTER TABLE BankSaving ADD COLUMN Restriction TEXT(100) COLLATE NOCASE;

-- What secures a loan: the collateral, the pledge or the guarantor.
ALTER TABLE BankLoan ADD COLUMN Collateral TEXT(200) COLLATE NOCASE;
