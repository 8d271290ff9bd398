# cmake -DSOURCE=dir -DDEST=dir -P MergeFolder.cmake: copies the tree SOURCE into DEST, where a top folder
# named "data" in any case joins the game folder's "Data". Files already there with the same time stamp are
# not copied again.
file(GLOB entries RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(entry IN LISTS entries)
  string(TOLOWER "${entry}" lower)
  set(target "${entry}")
  if(lower STREQUAL "data")
    set(target "Data")
  endif()
  if(IS_DIRECTORY ${SOURCE}/${entry})
    file(COPY ${SOURCE}/${entry}/ DESTINATION ${DEST}/${target})
  else()
    file(COPY ${SOURCE}/${entry} DESTINATION ${DEST})
  endif()
endforeach()
