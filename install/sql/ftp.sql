-- ftp.ner: the access data of the FTP server, in the one row that the catalogue's settings form edits.
-- The columns are wide text, since a password may hold any character.

CREATE TABLE ftp ([server] WIDESTRING(255), [user] WIDESTRING(128), [password] WIDESTRING(128), [dir] WIDESTRING(255));

INSERT INTO ftp VALUES (NULL, NULL, NULL, NULL);
