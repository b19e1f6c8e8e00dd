# Every dependency of the build, found as required: a missing one stops the configure and
# names the Debian package that provides it (scripts/install-deps.sh installs them all).
# The office's folders are cache variables, so a build can be pointed elsewhere.

# zq_missing(WHAT PACKAGE [HINT]) stops the configure.
function(zq_missing what package)
  message(FATAL_ERROR "Missing ${what}: install the Debian package ${package} "
                      "(scripts/install-deps.sh installs all the project needs)${ARGN}")
endfunction()

# zq_require_file(WHAT path PACKAGE VARIABLE): a file of the office, in the folder VARIABLE
# names.
function(zq_require_file what path package variable)
  if(NOT EXISTS "${path}")
    zq_missing("${what} (${path})" ${package} ", or set ${variable} to its folder")
  endif()
endfunction()

# zq_require_program(VARIABLE name PACKAGE) finds a program of the system's own.
function(zq_require_program variable name package)
  find_program(${variable} ${name} PATHS /usr/bin NO_DEFAULT_PATH)
  if(NOT ${variable})
    zq_missing("the program ${name}" ${package})
  endif()
endfunction()

find_package(Qt6 6.4 COMPONENTS Core DBus Gui Widgets)
if(NOT Qt6_FOUND)
  zq_missing("Qt 6.4 or later (Core, DBus, Gui, Widgets)" "qt6-base-dev")
endif()
find_package(SQLite3)
if(NOT SQLite3_FOUND)
  zq_missing("SQLite" libsqlite3-dev)
endif()

# What the printer product and the Office stand-ins run.
zq_require_program(ZQ_GHOSTSCRIPT gs ghostscript)
zq_require_program(ZQ_QPDF qpdf qpdf)

set(ZQ_LO_PROGRAM /usr/lib/libreoffice/program CACHE PATH
    "The office's program folder: soffice.bin and the UNO type databases")
set(ZQ_LO_SDK /usr/lib/libreoffice/sdk CACHE PATH
    "The office's SDK: cppumaker and the UNO libraries")
set(ZQ_LO_INCLUDE /usr/include/libreoffice CACHE PATH "The office's UNO C++ headers")
set(ZQ_UNO_TYPES ${ZQ_LO_PROGRAM}/types.rdb ${ZQ_LO_PROGRAM}/types/offapi.rdb)
zq_require_file("LibreOffice" ${ZQ_LO_PROGRAM}/soffice.bin libreoffice-core-nogui ZQ_LO_PROGRAM)
zq_require_file("LibreOffice's UNO runtime types" ${ZQ_LO_PROGRAM}/types.rdb ure ZQ_LO_PROGRAM)
zq_require_file("LibreOffice's office types" ${ZQ_LO_PROGRAM}/types/offapi.rdb
                libreoffice-core-nogui ZQ_LO_PROGRAM)
zq_require_file("LibreOffice Writer" ${ZQ_LO_PROGRAM}/libswlo.so libreoffice-writer-nogui
                ZQ_LO_PROGRAM)
zq_require_file("LibreOffice Calc" ${ZQ_LO_PROGRAM}/libsclo.so libreoffice-calc-nogui ZQ_LO_PROGRAM)
zq_require_file("LibreOffice Impress" ${ZQ_LO_PROGRAM}/libslideshowlo.so
                libreoffice-impress-nogui ZQ_LO_PROGRAM)
zq_require_file("the LibreOffice SDK's cppumaker" ${ZQ_LO_SDK}/bin/cppumaker libreoffice-dev
                ZQ_LO_SDK)
foreach(library uno_cppu uno_cppuhelpergcc3 uno_sal uno_salhelpergcc3)
  zq_require_file("the LibreOffice SDK's ${library}" ${ZQ_LO_SDK}/lib/lib${library}.so
                  libreoffice-dev ZQ_LO_SDK)
endforeach()
zq_require_file("the LibreOffice SDK's C++ headers" ${ZQ_LO_INCLUDE}/sal/types.h
                libreoffice-dev-common ZQ_LO_INCLUDE)

if(BUILD_TESTING)
  find_package(GTest)
  if(NOT GTest_FOUND)
    zq_missing("GoogleTest" libgtest-dev)
  endif()
  if(NOT TARGET GTest::gmock)
    zq_missing("GoogleMock" libgmock-dev)
  endif()
  # What the tests run to bring up buses and to read the PDFs they make.
  zq_require_program(ZQ_DBUS_DAEMON dbus-daemon dbus-daemon)
  zq_require_program(ZQ_DBUS_RUN_SESSION dbus-run-session dbus-daemon)
  zq_require_program(ZQ_PDFINFO pdfinfo poppler-utils)
  zq_require_program(ZQ_PDFTOTEXT pdftotext poppler-utils)
  # The clients written in Python use the system's python3, not one a user put first.
  zq_require_program(ZQ_SYSTEM_PYTHON python3 python3)
  foreach(module_package "dbus;python3-dbus" "gi;python3-gi")
    list(GET module_package 0 module)
    list(GET module_package 1 package)
    execute_process(COMMAND ${ZQ_SYSTEM_PYTHON} -c "import ${module}"
                    RESULT_VARIABLE imported OUTPUT_QUIET ERROR_QUIET)
    if(NOT imported EQUAL 0)
      zq_missing("the Python module ${module} of ${ZQ_SYSTEM_PYTHON}" ${package})
    endif()
  endforeach()
endif()
