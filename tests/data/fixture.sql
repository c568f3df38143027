-- A small database for the tests: one centre, a teacher-made course beside two built-in ones,
-- two students (one with an apostrophe in the name) and a few results.
INSERT INTO CONFIG (Nombre, Direccion, Poblacion, Provincia, Telefono, Email, Clave, PENALIZA,
                    COEFERROR, tiempo, tie_bd, tie_alb, tie_prue, tie_pc, Teclado, PATH_AUDIO,
                    BLOQUEO, ULT_TECLA, Resultados, INTERLINEA, so_Error)
VALUES ('Academia Sol ', ' Calle Mayor 1 ', ' Lleida ', ' Lleida ', ' ', ' ', 'x', 1, 0,
        '00:05:00', '00:05:00', '00:05:00', '00:05:00', '00:05:00', 3, '/srv/audio/',
        1, 1, 1, 1, 1);

INSERT INTO CURSOS (Curso, Nombre, tipo) VALUES (1, 'Aprendizaje', 1), (2, 'Alfanumérico', 2),
                                                (5, 'Curso propio', 1);
INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (1, 1, 'Fila dominante'), (1, 2, 'Fila superior'),
                                                     (5, 1, 'Repaso');
INSERT INTO EJERCICIOS (Curso, Leccion, Ejercicio, Comentario, Texto, tiempo, Velocidad, PPM)
VALUES (1, 1, 1, 'asdf', 'asdf ñlkj', '00:02:00', 0, 0),
       (1, 1, 2, 'asdf jklñ', 'asdf jklñ asdf', '00:02:00', 0, 0),
       (1, 2, 1, 'qwer', 'qwer poiu', '00:03:00', 0, 0),
       (5, 1, 1, 'Repaso 1', 'el gato', '00:01:00', 0, 0);

INSERT INTO ALUMNOS (CODIGO, Nombre, Clase, Curso, Leccion, Ejercicio)
VALUES (1, 'Ana Puig', 1, 1, 1, 1), (2, 'Joan d''Arc', 1, 1, 2, 1);
INSERT INTO CLASES (Clase, Nombre) VALUES (1, 'Primero A');

INSERT INTO EJER_ALUM (fecha, Alumno, Curso, Leccion, Ejercicio, Texto, tiempo, PPM, PPM_BRUTAS,
                       PPM_NETAS, Errores, Coef)
VALUES ('2026-11-02', 1, 1, 1, 1, 'asdf ñlkj', '00:00:30', 9, 18, 16, 1, 11.1),
       ('2026-11-03', 1, 1, 1, 2, 'asdf jklñ asdf', '00:00:40', 14, 21, 21, 0, 0);
