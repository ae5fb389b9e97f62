-- The second request (第二次询证) of a letter not answered: when and how it
-- went out, kept beside the first sending in the letter's reply row. Account
-- sets whose reply table predates these fields get them when opened, by this
-- file and schema-reply-second-captions.sql (the latter only where the
-- account set keeps header texts).
ALTER TABLE Reply ADD COLUMN SecondDate DATE;
ALTER TABLE Reply ADD COLUMN SecondMethod TEXT(20) COLLATE NOCASE;
ALTER TABLE Reply ADD COLUMN SecondTrackingNo TEXT(50) COLLATE NOCASE;
