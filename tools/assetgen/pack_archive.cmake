# Packs the generated files listed in DIR/files.txt, in that order, into OUT with the zrc tool.
#   cmake -DZRC=path/to/zrc -DDIR=folder -DOUT=Korvane.ZRC -P pack_archive.cmake
file(STRINGS ${DIR}/files.txt names)
set(paths)
foreach(name IN LISTS names)
  list(APPEND paths ${DIR}/${name})
endforeach()
execute_process(COMMAND ${ZRC} pack ${OUT} ${paths} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zrc pack failed (${status})")
endif()
