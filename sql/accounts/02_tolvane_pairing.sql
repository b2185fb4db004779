-- The restricted account of posts that have no application password yet: it may run the four
-- admission procedures of the shop's database and nothing else (no table, no other database).
CREATE USER IF NOT EXISTS 'tolvane_pairing'@'%' IDENTIFIED BY '@PAIRING_PWD@' REQUIRE SSL;
ALTER USER 'tolvane_pairing'@'%' IDENTIFIED BY '@PAIRING_PWD@' REQUIRE SSL;
REVOKE ALL PRIVILEGES, GRANT OPTION FROM 'tolvane_pairing'@'%';
GRANT EXECUTE ON PROCEDURE tolvane.pairing_code_lire TO 'tolvane_pairing'@'%';
GRANT EXECUTE ON PROCEDURE tolvane.pairing_code_utiliser TO 'tolvane_pairing'@'%';
GRANT EXECUTE ON PROCEDURE tolvane.demande_acces_creer TO 'tolvane_pairing'@'%';
GRANT EXECUTE ON PROCEDURE tolvane.demande_acces_lire TO 'tolvane_pairing'@'%';
