# Sets the wine prefix of the Windows tests to the null graphics driver, so that the tests can
# create (hidden) windows without a display, then waits until this prefix's wine server has
# stopped: the driver is chosen when the server starts its desktop, so the next wine program
# must start a fresh one.
execute_process(
    COMMAND ${WINE} reg add "HKCU\\Software\\Wine\\Drivers" /v Graphics /d null /f
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Cannot set wine's graphics driver (${result}):\n${output}")
endif()
execute_process(COMMAND ${WINESERVER} -w RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Waiting for the wine server failed (${result})")
endif()
