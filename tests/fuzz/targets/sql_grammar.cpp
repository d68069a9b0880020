#include "tests/fuzz/targets/sql_grammar.hpp"

#include <algorithm>
#include <map>

#include "engine/foundation/reserved_words.hpp"

namespace test {

const char* const SampleTablesSQL = R"(
    CREATE TABLE t (id AUTOINC PRIMARY KEY, i INTEGER, s VARCHAR(30), d DATE, i8 SHORTINT, i16 SMALLINT, i64 LARGEINT,
        u8 BYTE, u16 WORD, u32 CARDINAL, f32 SINGLE, f FLOAT, f80 EXTENDED, money CURRENCY, b BOOLEAN, tm TIME,
        ts TIMESTAMP DEFAULT NOW, c CHAR(3), w WIDESTRING(25), wc WIDECHAR(2), y BYTES(2), vy VARBYTES(3), g GUID,
        bl BLOB BLOBCOMPRESSIONALGORITHM ZLIB BLOBCOMPRESSIONMODE 1 BLOBBLOCKSIZE 8, pic GRAPHIC, me MEMO, wm WIDEMEMO,
        INDEX ti (i, f DESC), INDEX ts (s NOCASE), INDEX tw (w), INDEX td (d DESC, ts));
    INSERT INTO t VALUES
        (NULL, 2147483647, 'Příliš žluťoučký kůň úpěl 1', DATE '9999-12-31', 127, 32767, 9223372036854775807, 255,
         65535, 4294967295, 3e38, 1e308, 1e308, 922337203685477, TRUE, TIME '23:59:59', TIMESTAMP '9999-12-31 23:59:59',
         'ch', 'Ωmega', 'ab', MIMETOBIN('AAE='), MIMETOBIN('AAEC'), '{1B4E28BA-2FA1-41D2-883F-0016D3CCA427}',
         MIMETOBIN('AAECAwQFBgcICQ=='), MIMETOBIN('AAEC'), 'a memo', 'Ω memo'),
        (NULL, -2147483648, '12', DATE '0001-01-01', -128, -32768, -9223372036854775807 - 1, 0, 0, 0, -0.5, -1e-300, 0,
         -0.01, FALSE, TIME '00:00:00', TIMESTAMP '1899-12-30 00:00:00', '%', '31.1.2020', '1', NULL, NULL, NULL, NULL,
         NULL, '2,5', '7');
    INSERT INTO t (i, s) VALUES (1, 'Příliš žluťoučký kůň úpěl 2'), (NULL, NULL);
    CREATE TABLE u (id INTEGER UNIQUE, i SMALLINT MINVALUE -9 MAXVALUE 9, s CHAR(5) DEFAULT 'x' NOT NULL, d TIMESTAMP);
    INSERT INTO u VALUES (1, 1, 'a', NOW), (2, 1, 'A', NULL), (5, NULL, '12', DATE '2020-01-31'))";

const char* const MemoryTableSQL = R"(
    CREATE TABLE MEMORY m (id AUTOINCBYTE, i FLOAT, s WIDESTRING(4), d TIME, me MEMO, INDEX mi (i));
    INSERT INTO MEMORY m (i, s, me) VALUES (1, 'a', 'memo'), (0.5, NULL, NULL))";

namespace {

/// Beyond this depth every rule takes its first form, which leads to an end.
constexpr int MaxDepth = 7;

/// The forms of each rule, with "#" between them. One that is written twice comes twice as often.
const std::map<std::string_view, std::string_view> Rules = {
    {"statement", "{query}#{query}#{query}#{query}#{change}#{change}#{definition}#{definition}#{transaction}"},
    {"transaction", "START TRANSACTION#START TRANSACTION; {change}; {end}#{end}"},
    {"end", "COMMIT#COMMIT FLUSH#ROLLBACK"},

    {"query",
     "{select}#{select}#{select} ORDER BY {order}#SELECT {list} INTO {into} FROM {source}#"
     "{select} {combine} {select}#({query}) {combine} {select} ORDER BY 1"},
    {"select",
     "SELECT {list} FROM t#SELECT {top} {value} FROM t#SELECT * FROM t WHERE {condition}#"
     "SELECT {top} {list} FROM {source}#SELECT {top} {list} FROM {source} WHERE {condition}#"
     "SELECT {aggregate} FROM {source}#SELECT i, {aggregate} x FROM {source} GROUP BY i HAVING {aggregate} > {value}#"
     "SELECT {value} x, {aggregate} FROM {source} GROUP BY x"},
    {"subquery", "SELECT {column} FROM t#SELECT {top} {value} FROM {source} WHERE {condition}#{query}"},
    {"top", "###DISTINCT#DISTINCT#TOP 1#TOP {integer}#DISTINCT TOP {integer}, {integer}"},
    {"list", "{column}#*#t.*#{value}#{value} AS x#{column} {column}#{list}, {list}"},
    {"into", "n#n#u#MEMORY n#MEMORY IMMEDIATE m#\"other\".n"},
    {"combine",
     "UNION#UNION ALL#INTERSECT#INTERSECT ALL#EXCEPT#EXCEPT ALL#UNION CORRESPONDING#"
     "MINUS ALL CORRESPONDING BY ({column})"},
    {"order", "{column}#{column} DESC#1#x#{integer}#{order}, {order}"},
    {"source",
     "t#t#t#{table}#{table} a#({query}) a#({source})#t, {source}#{table} a CROSS JOIN {source}#"
     "{source} {join} {table} a ON a.{shared} = {column}#t {join} {source} ON {condition}#"
     "{source} {join} {table} USING ({shared})#{source} NATURAL {join} {table}"},
    {"join", "JOIN#LEFT JOIN#RIGHT JOIN#FULL OUTER JOIN"},
    {"table", "t#t#t#u#u#n#MEMORY m#\"other\".u#\"main\".t"},

    {"change",
     "INSERT INTO t ({column}) VALUES ({constant}), ({value})#INSERT INTO {table} VALUES ({values})#"
     "INSERT INTO {table} ({shared}) VALUES ({constant})#INSERT INTO {table} {query}#"
     "INSERT INTO t ({column}) {subquery}#UPDATE t SET {column} = {value}#DELETE FROM {table} WHERE {condition}#"
     "UPDATE {table} SET {shared} = {value}, {shared} = {value} WHERE {condition} ORDER BY {order}#"
     "UPDATE t SET ({column}) = ({subquery})#TRUNCATE TABLE {table}"},
    {"definition",
     "CREATE TABLE n (i {declaration}, s {declaration}, {element}); INSERT INTO n (i) VALUES ({constant}), (NULL)#"
     "CREATE TABLE MEMORY n (i {declaration}, {element}); INSERT INTO MEMORY n (i) VALUES ({constant}), (NULL)#"
     "ALTER TABLE {table} ADD (x {declaration})#ALTER TABLE {table} ADD ({element})#"
     "ALTER TABLE {table} MODIFY ({shared} {declaration})#ALTER TABLE t MODIFY ({column} {declaration})#"
     "ALTER TABLE {table} DROP COLUMN {column}#ALTER TABLE {table} RENAME {shared} TO {name}#"
     "RENAME TABLE {table} TO {name}#DROP TABLE {table}#CREATE INDEX {name} ON t ({key}, {key})#"
     "CREATE UNIQUE INDEX {name} ON {table} ({shared})#DROP INDEX t.{name}"},
    {"element", "d {declaration}#IF NOT EXISTS i {declaration}#INDEX ({key})#PRIMARY KEY (i)#UNIQUE INDEX {name} (i)"},
    {"key", "{column}#{shared}#{column} DESC#{column} NOCASE"},
    {"name", "n#x#u#ti#ts#tw#[a;b]#[]#[Ω]#{column}"},
    {"declaration", "{type}#{type}#{type} {option}#{type} {option} {option}#{blob} {packing}#{counter} {option}"},
    {"type",
     "INTEGER#SHORTINT#SMALLINT#LARGEINT#BYTE#WORD#CARDINAL#SINGLE#FLOAT#EXTENDED#CURRENCY#BOOLEAN#DATE#TIME#"
     "TIMESTAMP#CHAR({size})#VARCHAR({size})#WIDECHAR({size})#WIDESTRING({size})#BYTES({size})#VARBYTES({size})#GUID#"
     "{blob}"},
    {"blob", "MEMO#WIDEMEMO#BLOB#GRAPHIC#FORMATTEDMEMO"},
    {"size", "1#5#40#300#{integer}"},
    {"option", "NOT NULL#NULL#UNIQUE#PRIMARY KEY#DEFAULT {constant}#DEFAULT {value}#MINVALUE {bound}#MAXVALUE {bound}"},
    {"bound", "{integer}#-{integer}#{constant}"},
    {"packing", "BLOBCOMPRESSIONALGORITHM {algorithm} BLOBCOMPRESSIONMODE {size} BLOBBLOCKSIZE {integer}"},
    {"algorithm", "NONE#ZLIB#BZIP#PPM"},
    {"counter", "AUTOINC#AUTOINCBYTE({counting})#AUTOINC(LARGEINT, {counting}, {counting})"},
    {"counting", "CYCLED#INCREMENT {bound}#STARTVALUE {bound}#MINVALUE {bound}#MAXVALUE {bound}"},

    {"condition",
     "{column} {compare} {constant}#{shared} {compare} {constant}#{value} {compare} {value}#{value}#"
     "{condition} AND {condition}#({condition} OR {condition})#NOT ({condition})#({condition}) IS {truth}#"
     "{value} IS {not} NULL#{value} {not} BETWEEN {value} AND {value}#{value} {not} IN ({values})#"
     "{column} IN ({constant}, {constant})#{value} {not} LIKE {value}#{value} LIKE {text} ESCAPE '!'#"
     "UPPER(s) = {text}#EXISTS ({subquery})#{value} {not} IN ({subquery})#{value} {compare} {some} ({subquery})"},
    {"compare", "=#=#<>#<#<=#>#>="},
    {"not", "#NOT"},
    {"truth", "TRUE#NOT FALSE#UNKNOWN"},
    {"some", "#ANY#ALL"},

    {"values", "{value}#{value}, {values}#{constant}, {constant}, {constant}, {constant}"},
    {"value",
     "{column}#{column}#{column}#{shared}#t.{column}#{constant}#{constant}#{constant}#{value} {operator} {value}#"
     "({value} {operator} {value})#-{value}#{function}({value})#{function}({value})#{call}#{call}#"
     "CAST({value} AS {type})#(({subquery}))"},
    {"operator", "+#-#*#/#||"},
    {"function",
     "ABS#SQR#CEIL#FLOOR#SIGN#ROUND#SQRT#EXP#LOG#SIN#COS#ASIN#ACOS#ATAN#RAND#UPPER#LOWER#TRIM#LTRIM#RTRIM#LENGTH"},
    {"call",
     "ROWNUM#NOW#CURRENT_DATE#CURRENT_TIME#LASTAUTOINC(t, {column})#POWER({value}, {value})#POS({value}, {value})#"
     "ROUND({value}, {value})#ROUND({value}, {bound}, {rounding})#SUBSTRING({value}, {value}, {value})#"
     "SUBSTRING({value} FROM {bound})#EXTRACT({part} FROM {value})#TOSTRING({value}, '{mask}')#"
     "TODATE({value}, '{mask}')#COALESCE({values})#CASE {value} WHEN {value} THEN {value} ELSE {value} END#"
     "CASE WHEN {condition} THEN {value} END"},
    {"aggregate",
     "COUNT(*)#COUNT DISTINCT ({value})#SUM({value})#AVG({value})#MIN({value})#MAX({value})#"
     "SUM DISTINCT ({column})#{aggregate} {operator} {aggregate}"},
    {"rounding", "HALFEVEN#HALFPOS#HALFNEG#HALFDOWN#HALFUP#RNDNEG#RNDPOS#RNDDOWN#RNDUP"},
    {"part", "YEAR#MONTH#DAY#HOUR#MINUTE#SECOND"},
    {"mask", "D.M.YYYY#YY#Q#MONTH#MON#RM#DAY#DDD#DY#DW#HH24:NN:SS#H AMPM#\"x\"#{mask}{mask}"},

    {"shared", "id#i#s#d"},
    {"column", "id#i#s#d#i8#i16#i64#u8#u16#u32#f32#f#f80#money#b#tm#ts#c#w#wc#y#vy#g#bl#pic#me#wm#x"},
    {"constant",
     "1#{integer}#{integer}#-{integer}#{text}#{text}#0.5#-2.5#1e18#1e308#1e-320#1e4000#(NULL)#TRUE#FALSE#?#:p#"
     "DATE '2020-01-31'#DATE '9999-12-31'#TIME '13:04:05'#TIMESTAMP '0001-01-01 00:00:01'#"
     "MIMETOBIN('AAEC')#MIMETOBIN('YWJj')"},
    {"integer",
     "0#1#2#3#12#128#255#256#4000#32768#65536#3652059#86400000#2147483647#2147483648#4294967295#"
     "9223372036854775807"},
    {"text",
     "''#'a'#'A*'#'%'#'_!%%'#'12'#'2,5'#'1e400'#'nan'#'ch'#'Ω'#'31.1.2020'#'2020-01-31 13:04:05'#'13:04'#' '#"
     "'Příliš žluťoučký kůň úpěl 2'"},
};

std::string_view ChooseForm(std::string_view rule, TMutator& mutator, int depth) {
    if (rule == "word") return mutator.OneOf(kes::ReservedWords);
    std::string_view forms = Rules.at(rule);
    const bool mustEnd = depth > MaxDepth && forms.find('{') != forms.npos;
    for (auto skip = mustEnd ? 0 : mutator.Below(std::ranges::count(forms, '#') + 1); skip > 0; --skip) {
        forms.remove_prefix(forms.find('#') + 1);
    }
    return forms.substr(0, forms.find('#'));
}

std::string Expand(std::string_view pattern, TMutator& mutator, int depth) {
    std::string text;
    for (std::size_t open = pattern.find('{'); open != pattern.npos; open = pattern.find('{')) {
        const std::size_t close = pattern.find('}');
        text += pattern.substr(0, open);
        text += Expand(ChooseForm(pattern.substr(open + 1, close - open - 1), mutator, depth), mutator, depth + 1);
        pattern.remove_prefix(close + 1);
    }
    return text += pattern;
}

}  // namespace

std::string ExpandSQL(std::string_view pattern, TMutator& mutator) {
    return Expand(pattern, mutator, 1 + static_cast<int>(mutator.Below(4)));
}

}  // namespace test
