# The Qt programs the build runs (the one that draws the artwork) run without a display, with
# a runtime folder of their own in the build folder, as a login session would give them one:
# without it Qt warns on every run. Qt makes the folder when it is missing.
set(ZQ_QT_TOOL_ENV QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/qt-runtime)
# Run such a program as `${CMAKE_COMMAND} -E env ${ZQ_QT_TOOL_ENV} <program> ...`.
