# Builds one SQLite database file: a copy of BASE (when given), then every SQL file of SQL_FILES
# run in order by the sqlite3 shell. The result appears under OUTPUT only when every step
# succeeded (temporary file, then rename), so a failed build never leaves a half-made database.
#   cmake -DSQLITE3=<sqlite3> -DOUTPUT=<file> [-DBASE=<file>] -DSQL_FILES=<a.sql;b.sql> -P make_database.cmake
foreach(required SQLITE3 OUTPUT SQL_FILES)
  if(NOT ${required})
    message(FATAL_ERROR "make_database: ${required} is not set")
  endif()
endforeach()

get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
set(temporary "${OUTPUT}.building")
file(REMOVE "${temporary}" "${temporary}-journal")
if(BASE)
  file(COPY_FILE "${BASE}" "${temporary}")
endif()

# The list arrives with its separators escaped (so that it stays one argument).
string(REPLACE "\\;" ";" SQL_FILES "${SQL_FILES}")
foreach(sql IN LISTS SQL_FILES)
  execute_process(COMMAND "${SQLITE3}" -bail "${temporary}"
                  INPUT_FILE "${sql}"
                  RESULT_VARIABLE status
                  ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR errors)
    file(REMOVE "${temporary}" "${temporary}-journal")
    message(FATAL_ERROR "make_database: ${sql} failed on ${OUTPUT}:\n${errors}")
  endif()
endforeach()

file(RENAME "${temporary}" "${OUTPUT}")
