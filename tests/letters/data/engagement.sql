-- The engagement every letter test starts from.
INSERT INTO Project (FirmName, Address, Tel, Fax, Zip, Contact, ClientName, BusinessType, BusinessYear)
VALUES ('明镜会计师事务所', '镜湖路8号', '010-1111', '010-2222', '310000', '周审计', '星河制造有限公司',
        '审计', '2024年12月31日');
