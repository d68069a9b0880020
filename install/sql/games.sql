-- gmdbs.ner: the six game tables that cannot be renamed or dropped. A table that the catalogue creates has the same
-- layout (catalogue/game_table.cpp).

CREATE TABLE [A-D] (
    Název VARCHAR(25), Popis MEMO, Instrukce MEMO, Šířka INTEGER, Výška INTEGER,
    [Malý náhled] BLOB, [Střední náhled] BLOB, [Velký náhled] BLOB,
    File VARCHAR(70), swf BLOB, Folder VARCHAR(20), zip_name VARCHAR(30), zip_size VARCHAR(20), Inc AUTOINC,
    PRIMARY KEY IndexName (Název, Inc));

CREATE TABLE [E-H] (
    Název VARCHAR(25), Popis MEMO, Instrukce MEMO, Šířka INTEGER, Výška INTEGER,
    [Malý náhled] BLOB, [Střední náhled] BLOB, [Velký náhled] BLOB,
    File VARCHAR(70), swf BLOB, Folder VARCHAR(20), zip_name VARCHAR(30), zip_size VARCHAR(20), Inc AUTOINC,
    PRIMARY KEY IndexName (Název, Inc));

CREATE TABLE [I-L] (
    Název VARCHAR(25), Popis MEMO, Instrukce MEMO, Šířka INTEGER, Výška INTEGER,
    [Malý náhled] BLOB, [Střední náhled] BLOB, [Velký náhled] BLOB,
    File VARCHAR(70), swf BLOB, Folder VARCHAR(20), zip_name VARCHAR(30), zip_size VARCHAR(20), Inc AUTOINC,
    PRIMARY KEY IndexName (Název, Inc));

CREATE TABLE [M-P] (
    Název VARCHAR(25), Popis MEMO, Instrukce MEMO, Šířka INTEGER, Výška INTEGER,
    [Malý náhled] BLOB, [Střední náhled] BLOB, [Velký náhled] BLOB,
    File VARCHAR(70), swf BLOB, Folder VARCHAR(20), zip_name VARCHAR(30), zip_size VARCHAR(20), Inc AUTOINC,
    PRIMARY KEY IndexName (Název, Inc));

CREATE TABLE [Q-T] (
    Název VARCHAR(25), Popis MEMO, Instrukce MEMO, Šířka INTEGER, Výška INTEGER,
    [Malý náhled] BLOB, [Střední náhled] BLOB, [Velký náhled] BLOB,
    File VARCHAR(70), swf BLOB, Folder VARCHAR(20), zip_name VARCHAR(30), zip_size VARCHAR(20), Inc AUTOINC,
    PRIMARY KEY IndexName (Název, Inc));

CREATE TABLE [U-Z] (
    Název VARCHAR(25), Popis MEMO, Instrukce MEMO, Šířka INTEGER, Výška INTEGER,
    [Malý náhled] BLOB, [Střední náhled] BLOB, [Velký náhled] BLOB,
    File VARCHAR(70), swf BLOB, Folder VARCHAR(20), zip_name VARCHAR(30), zip_size VARCHAR(20), Inc AUTOINC,
    PRIMARY KEY IndexName (Název, Inc));
