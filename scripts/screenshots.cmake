# Pictures of showcase pages for the README, painted by the player headless.
#   cmake -DPLAYER=build/ksxplayer -DSHOWCASE=build/showcase.ksd -DOUT=docs/screenshots -P screenshots.cmake
# The start parameter opens the document on the named page; a short run lets the
# page's first timers and animations settle where the README shows them.
set(pages Welcome Pictures Shapes Drawings)
file(MAKE_DIRECTORY "${OUT}")
foreach(page ${pages})
  execute_process(
    COMMAND "${PLAYER}" --headless --run-for 500 --screenshot "${OUT}/${page}.png" "${SHOWCASE}" "VEDI|SA:,${page}"
    WORKING_DIRECTORY "${OUT}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the player could not paint the page ${page} (status ${status})")
  endif()
endforeach()
