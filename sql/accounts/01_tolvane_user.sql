-- The application account of every post: data rights on the shop's database only, TLS required.
CREATE USER IF NOT EXISTS 'tolvane_user'@'%' IDENTIFIED BY '@USER_PWD@' REQUIRE SSL;
ALTER USER 'tolvane_user'@'%' IDENTIFIED BY '@USER_PWD@' REQUIRE SSL;
GRANT SELECT, INSERT, UPDATE, DELETE, CREATE TEMPORARY TABLES, LOCK TABLES, EXECUTE, SHOW VIEW
  ON tolvane.* TO 'tolvane_user'@'%';
-- The server post's backups dump the shop's procedures as this account (SHOW CREATE PROCEDURE).
GRANT SELECT ON mysql.proc TO 'tolvane_user'@'%';
