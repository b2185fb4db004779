DELETE FROM db_version;
INSERT INTO db_version (version) VALUES (89);
