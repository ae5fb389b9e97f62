-- A ticked balance whose counterparty was deleted from the master.
INSERT INTO ARAP (selected, "No", ClientID, ClientName, Money1, Moeny2, Note) VALUES
  (1, '0004', 99, '丁公司', 1, 2, NULL);
