# Brings every .ts file of translations/ja/ up to date with the sources of
# its module: ja/core-gtfs.ts holds the messages of src/core/gtfs/, ja/cli.ts
# those of src/cli/ (the file's name is the folder's path, "-" for "/").
# Run through the target update-translations; a new module gets its file by
# adding an empty one (lupdate fills it) to translations/ja/.
file(GLOB ts_files ${SOURCE_DIR}/translations/ja/*.ts)
foreach(ts ${ts_files})
  get_filename_component(module ${ts} NAME_WE)
  string(REPLACE "-" "/" folder ${module})
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/src/${folder})
    message(FATAL_ERROR "${ts}: no folder src/${folder}")
  endif()
  execute_process(
    COMMAND ${LUPDATE} -silent -no-obsolete -locations none -target-language ja_JP
            -I ${SOURCE_DIR}/src
            ${SOURCE_DIR}/src/${folder} -ts ${ts}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "lupdate failed on ${ts}")
  endif()
endforeach()
