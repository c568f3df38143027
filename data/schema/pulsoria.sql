-- Schema of every Pulsoria database (Pulsoria.MDB, CATALA.MDB, ENGLISH.MDB).
-- Types: yes/no columns are INTEGER 0/1 (never NULL); counters are INTEGER PRIMARY KEY
-- AUTOINCREMENT; memo is TEXT; pictures are BLOB; dates are ISO 8601 text; times kept as
-- "hh:mm:ss" and dates kept as "dd/mm/yy" text stay text. Names keep the spelling the program
-- uses; SQLite matches table and column names without regard to case.
-- Names and titles that lists sort or look up by are COLLATE NOCASE, as users expect.

-- Marks the file as a database of this program; Cliente refuses any other SQLite file.
PRAGMA application_id = 1347767379; -- 0x50554C53, "PULS"
PRAGMA user_version = 1;

BEGIN;

-- Which language's database this is: one row, that language's database file name
-- ("Pulsoria.MDB", "CATALA.MDB", "ENGLISH.MDB"), written by the build. A copy of another
-- language's database is never restored over this one.
CREATE TABLE MARCA_IDIOMA (
    Nom_MDB      TEXT NOT NULL
);

-- Centre settings: one row; empty on a first run.
CREATE TABLE CONFIG (
    Nombre       TEXT,
    Direccion    TEXT,
    Poblacion    TEXT,
    Provincia    TEXT,
    Telefono     TEXT,
    Email        TEXT,
    Clave        TEXT,            -- teacher password, stored as an Argon2id hash
    PENALIZA     INTEGER,
    COEFERROR    REAL,
    tiempo       TEXT,            -- "hh:mm:ss"
    tie_bd       TEXT,
    tie_alb      TEXT,
    tie_prue     TEXT,
    tie_pc       TEXT,
    Teclado      INTEGER,
    col_men      INTEGER,
    col_anu      INTEGER,
    col_med      INTEGER,
    col_ind      INTEGER,
    col_pul      INTEGER,
    PATH_AUDIO   TEXT,
    logo         BLOB,
    copia        TEXT,            -- "dd/mm/yy hh:mm" of the last backup
    BLOQUEO      INTEGER NOT NULL DEFAULT 0,
    EJERCICIOS   INTEGER NOT NULL DEFAULT 0,
    ULT_TECLA    INTEGER NOT NULL DEFAULT 0,
    Resultados   INTEGER NOT NULL DEFAULT 0,
    INTERLINEA   INTEGER NOT NULL DEFAULT 0,
    Mensajeria   INTEGER NOT NULL DEFAULT 0,
    MENSA_ALPRO  INTEGER NOT NULL DEFAULT 0,
    disket       INTEGER NOT NULL DEFAULT 0,
    verdictat    INTEGER NOT NULL DEFAULT 0,
    acc_automat  INTEGER NOT NULL DEFAULT 0,
    so_Error     INTEGER NOT NULL DEFAULT 0,
    ejer_ppm     INTEGER NOT NULL DEFAULT 0,
    PC_RET       INTEGER NOT NULL DEFAULT 0,
    PC_BORRAR    INTEGER NOT NULL DEFAULT 0,
    Audio        INTEGER NOT NULL DEFAULT 0
);

-- Students. Access flags Acc_* are restrictions: 1 = may NOT open.
CREATE TABLE ALUMNOS (
    CODIGO       INTEGER PRIMARY KEY AUTOINCREMENT,
    Nombre       TEXT COLLATE NOCASE,
    Direccion    TEXT,
    codpost      TEXT,
    Poblacion    TEXT,
    Telefono     TEXT,
    Fecha_Alta   TEXT,            -- ISO 8601 date
    Clase        INTEGER,
    Clave        TEXT,            -- Argon2id hash
    Curso        INTEGER,
    Leccion      INTEGER,
    Ejercicio    INTEGER,
    Acc_Apren    INTEGER NOT NULL DEFAULT 0,
    Acc_Alfa     INTEGER NOT NULL DEFAULT 0,
    Acc_Velo     INTEGER NOT NULL DEFAULT 0,
    Acc_Dicta    INTEGER NOT NULL DEFAULT 0,
    Acc_Editor   INTEGER NOT NULL DEFAULT 0,
    Acc_Control  INTEGER NOT NULL DEFAULT 0,
    Acc_Base     INTEGER NOT NULL DEFAULT 0,
    Acc_Alba     INTEGER NOT NULL DEFAULT 0,
    Acc_Numer    INTEGER NOT NULL DEFAULT 0,
    acc_Automat  INTEGER,         -- 0/NULL follow CONFIG, 1 off, 2 on
    err_apren    REAL,
    err_alfa     REAL,
    err_velo     REAL,
    err_dicta    REAL,
    pen_apren    INTEGER,
    pen_alfa     INTEGER,
    pen_velo     INTEGER,
    pen_dicta    INTEGER,
    foto         BLOB,
    -- When his password was set, ISO 8601 UTC date and time (Null: before it was kept): of his
    -- passwords on two databases of the school, the one set later holds.
    PasswordSet  TEXT
);

-- Who a student is, whatever changes in his record: a random mark made at his first export
-- (or when his transfer file is first taken in) that travels in his transfer file, so that his
-- file finds him again here, under the same code, whatever road it takes. The row stays while
-- his other rows are on his stick, and goes with the student. Beside it, his name, password
-- hash and registration date as his record held them when the mark was made or when he last
-- left for his stick: what tells a file of his from one with his mark copied in while his
-- record is away (none in a row kept before they were).
CREATE TABLE MARCA_ALUMNO (
    Alumno       INTEGER PRIMARY KEY,
    Marca        TEXT NOT NULL,
    Nombre       TEXT,
    Clave        TEXT,
    Fecha_Alta   TEXT
);
CREATE UNIQUE INDEX MARCA_ALUMNO_Marca ON MARCA_ALUMNO (Marca);

-- Every record a student's mark has gone with since it was made: his name, password hash and
-- registration date as a file of his was written with them, or taken in here as his (with those
-- his file carried from the database that wrote it; his file carries them too). A file carrying
-- his mark is told his by any of them, whatever his name and password became since.
-- The rows go with his mark; a restore keeps the rows the database held beside those of the
-- backup, as it keeps the counters forward.
CREATE TABLE MARCA_REGISTRO (
    Marca        TEXT NOT NULL,
    Nombre       TEXT NOT NULL,
    Clave        TEXT NOT NULL,
    Fecha_Alta   TEXT NOT NULL
);
CREATE UNIQUE INDEX MARCA_REGISTRO_Registro ON MARCA_REGISTRO (Marca, Nombre, Clave, Fecha_Alta);

-- The backups of the day made of this database, one row each as its archive is put in place:
-- the archive's name, its size, and the size and checksum of the database it holds, as its
-- central directory gives them, with when it was made (ISO 8601). Only an archive a row
-- describes counts as the day's backup made, and the restore screen offers it before any other.
-- A restore keeps the rows the database held beside those of the backup.
CREATE TABLE DAY_BACKUPS (
    Archive      TEXT NOT NULL,
    Bytes        INTEGER NOT NULL,
    EntryBytes   INTEGER NOT NULL,
    EntryCrc     INTEGER NOT NULL,
    Made         TEXT NOT NULL
);

CREATE TABLE CLASES (
    Clase        INTEGER PRIMARY KEY,
    Nombre       TEXT COLLATE NOCASE
);

CREATE TABLE Asistencia (
    Alumno       INTEGER,
    fecha        TEXT             -- "dd/mm/yy"
);
CREATE INDEX Asistencia_Alumno ON Asistencia (Alumno);

CREATE TABLE INTRANET (
    CODIGO       INTEGER PRIMARY KEY AUTOINCREMENT,
    EMISOR       INTEGER,
    Receptor     INTEGER,
    fecha        TEXT,            -- ISO 8601 date and time
    Texto        TEXT,
    LEIDO        INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX INTRANET_Receptor ON INTRANET (Receptor);

-- The school's transfer key as the settings of every workstation show it: Centro 2, its check
-- code ("ABCD-EFGH") in Secreto. Never a key: the key that seals the students' transfer files
-- stays in the settings of each workstation where it was typed. Rows of Centro 0 and 1 are the
-- keys themselves as earlier versions kept them; they move to the workstation at first use,
-- once: KeyFile, which only its presence tells (no row needs a value), marks a table whose keys
-- are kept in the workstations' key files, made so or moved there. Rows of keys in a table
-- that has it are nobody's, and never taken.
CREATE TABLE CLAVE_TRASPASO (
    Secreto      BLOB NOT NULL,
    Centro       INTEGER NOT NULL DEFAULT 0,
    KeyFile      INTEGER
);

CREATE TABLE CURSOS (
    Curso        INTEGER PRIMARY KEY,
    Nombre       TEXT COLLATE NOCASE,
    tipo         INTEGER          -- 1 learning, 2 alphanumeric, 3 speed, 4 dictation
);

CREATE TABLE LECCIONES (
    Curso        INTEGER NOT NULL,
    codigo       INTEGER NOT NULL,
    Nombre       TEXT COLLATE NOCASE,
    PRIMARY KEY (Curso, codigo)
);

CREATE TABLE EJERCICIOS (
    Curso        INTEGER NOT NULL,
    Leccion      INTEGER NOT NULL,
    Ejercicio    INTEGER NOT NULL,
    Comentario   TEXT COLLATE NOCASE,
    Texto        TEXT,
    tiempo       TEXT,            -- "hh:mm:ss"
    Velocidad    NUMERIC,
    PPM          NUMERIC,
    mp3          TEXT,
    PRIMARY KEY (Curso, Leccion, Ejercicio)
);

CREATE TABLE CONVEJER (
    TECLADO      INTEGER NOT NULL,
    CURSO        INTEGER NOT NULL,
    LECCION      INTEGER NOT NULL,
    EJERCICIO    INTEGER NOT NULL,
    PRIMARY KEY (TECLADO, CURSO, LECCION, EJERCICIO)
);

CREATE TABLE PULSORIA (
    WEB          TEXT,
    ftp          TEXT,
    EXE          INTEGER
);

-- Kept only for the import of the previous version's databases.
CREATE TABLE Aulas (
    Aula         INTEGER PRIMARY KEY,
    Nombre       TEXT
);

-- Latest attempt of a student at an exercise.
CREATE TABLE EJER_ALUM (
    fecha        TEXT,            -- ISO 8601 date
    Alumno       INTEGER NOT NULL,
    Curso        INTEGER NOT NULL,
    Leccion      INTEGER NOT NULL,
    Ejercicio    INTEGER NOT NULL,
    Texto        TEXT,
    tiempo       TEXT,            -- "hh:mm:ss"
    PPM          INTEGER,         -- keystrokes, not a rate
    PPM_BRUTAS   REAL,
    PPM_NETAS    REAL,
    Errores      REAL,
    Coef         REAL,
    Menique_izq  INTEGER,
    anular_izq   INTEGER,
    medio_izq    INTEGER,
    indice_izq   INTEGER,
    pulgar_izq   INTEGER,
    Menique_der  INTEGER,
    anular_der   INTEGER,
    medio_der    INTEGER,
    indice_der   INTEGER,
    pulgar_der   INTEGER,
    Superior     INTEGER,
    Dominante    INTEGER,
    Normal       INTEGER,
    Inferior     INTEGER,
    PRIMARY KEY (Curso, Alumno, Leccion, Ejercicio)
);
CREATE INDEX EJER_ALUM_Alumno ON EJER_ALUM (Alumno);
-- The lessons of a course that anyone has done (the lesson charts by exercise).
CREATE INDEX EJER_ALUM_Leccion ON EJER_ALUM (Curso, Leccion);

CREATE TABLE EJER_LETRAS (
    Alumno       INTEGER,
    Curso        INTEGER,
    Leccion      INTEGER,
    Ejercicio    INTEGER,
    LETRA        TEXT,
    Errores      NUMERIC
);
CREATE INDEX EJER_LETRAS_Ejercicio ON EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio);

CREATE TABLE EDITORTEXTE (
    Codi         INTEGER PRIMARY KEY AUTOINCREMENT,
    Alumno       INTEGER,
    Comentari    TEXT COLLATE NOCASE,
    Texte        TEXT
);

CREATE TABLE PCONTROL (
    Codi         INTEGER,
    Alumno       INTEGER,
    Linea        INTEGER,
    Comentari    TEXT COLLATE NOCASE,
    Texte        TEXT
);
CREATE INDEX PCONTROL_Alumno ON PCONTROL (Alumno, Codi);

-- One row per run of the database-record, delivery-note and numeric-block tests.
CREATE TABLE ALUM_BD (
    fecha        TEXT,            -- "dd/mm/yy h:mm"
    Alumno       INTEGER,
    tiempo       INTEGER,         -- seconds
    PPM          INTEGER,
    PPM_BRUTAS   REAL,
    PPM_NETAS    REAL,
    Errores      REAL,
    Coef_Err     REAL
);
CREATE INDEX ALUM_BD_Alumno ON ALUM_BD (Alumno);

CREATE TABLE ALUM_ALB (
    fecha        TEXT,            -- "dd/mm/yy hh:mm"
    Alumno       INTEGER,
    tiempo       INTEGER,
    PPM          INTEGER,
    PPM_BRUTAS   REAL,
    PPM_NETAS    REAL,
    Errores      REAL,
    Coef_Err     REAL
);
CREATE INDEX ALUM_ALB_Alumno ON ALUM_ALB (Alumno);

CREATE TABLE ALUM_PNUMER (
    fecha        TEXT,            -- "dd/mm/yy hh:mm"
    Alumno       INTEGER,
    tiempo       INTEGER,
    PPM          INTEGER,
    PPM_BRUTAS   REAL,
    PPM_NETAS    REAL,
    Errores      REAL,
    Coef_Err     REAL
);
CREATE INDEX ALUM_PNUMER_Alumno ON ALUM_PNUMER (Alumno);

-- Records the database-record test gives to copy.
CREATE TABLE BASEDATOS (
    codigo       INTEGER PRIMARY KEY,
    Nombre       TEXT,
    Direccion    TEXT,
    C_POSTAL     TEXT,
    Poblacion    TEXT,
    Telefono     TEXT,
    NIF          TEXT
);

-- Articles of the delivery-note test.
CREATE TABLE ARTICULOS (
    CODIGO       INTEGER PRIMARY KEY,
    Articulo     TEXT,
    Definicion   TEXT,
    Precio       NUMERIC
);

-- Letter index: occurrences of each lower-case letter in each exercise text.
CREATE TABLE indletras (
    curlecejer   INTEGER NOT NULL, -- course * 10000 + lesson * 100 + exercise
    LETRA        TEXT NOT NULL,
    cantidad     INTEGER,
    PRIMARY KEY (curlecejer, LETRA)
);

COMMIT;
