-- Courses, lessons and exercises beside the small fixture for the launcher, the lists and the
-- lesson chooser: the speed course with lessons of 12, 12 and 8 exercises, the dictations
-- (lessons of 2 and 3),
-- added speed courses 6 and 7 and an added alphanumeric course 8 without lessons.
INSERT INTO CURSOS (Curso, Nombre, tipo) VALUES (3, 'Velocidad', 3), (4, 'Dictados', 4),
    (6, 'Velocidad extra', 3), (7, 'Mecanografía rápida', 3), (8, 'Teclado numérico', 2);
INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (2, 1, 'Números'), (3, 1, 'Primera'),
    (3, 2, 'Segunda'), (3, 3, 'Tercera'), (4, 1, 'Dictado uno'), (4, 2, 'Dictado dos'), (6, 1, 'Uno'),
    (7, 1, 'Repaso siete'), (7, 2, 'Final siete');
INSERT INTO EJERCICIOS (Curso, Leccion, Ejercicio, Comentario, Texto, tiempo, Velocidad, PPM)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12),
     lessons(curso, leccion, total) AS (VALUES (2, 1, 2), (3, 1, 12), (3, 2, 12), (3, 3, 8),
                                               (4, 1, 2), (4, 2, 3), (6, 1, 3), (7, 1, 4), (7, 2, 4))
SELECT curso, leccion, i, 'Ejercicio ' || curso || '.' || leccion || '.' || i,
       'texto ' || curso || ' ' || leccion || ' ' || i, '00:05:00', 0, 0
FROM lessons JOIN n ON i <= total;
