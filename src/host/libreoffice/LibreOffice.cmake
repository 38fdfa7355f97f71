# The LibreOffice host. With LibreOffice's UNO SDK (Debian: libreoffice-dev) the host is built
# against C++ headers that cppumaker makes, at build time and into the build tree, from the
# office's type libraries, for the types the host uses and those they need. Without the SDK a
# stand-in says that this build has no LibreOffice host.

set(ORV_LO_PROGRAM_DIR /usr/lib/libreoffice/program CACHE PATH "LibreOffice's program folder")
set(ORV_LO_SDK_DIR /usr/lib/libreoffice/sdk CACHE PATH "LibreOffice's SDK folder")
find_program(ORV_CPPUMAKER cppumaker HINTS ${ORV_LO_SDK_DIR}/bin NO_DEFAULT_PATH)
find_path(ORV_UNO_INCLUDE cppuhelper/bootstrap.hxx HINTS ${ORV_LO_SDK_DIR}/include /usr/include/libreoffice)
find_library(ORV_UNO_CPPU uno_cppu HINTS ${ORV_LO_SDK_DIR}/lib)
find_library(ORV_UNO_CPPUHELPER uno_cppuhelpergcc3 HINTS ${ORV_LO_SDK_DIR}/lib)
find_library(ORV_UNO_SAL uno_sal HINTS ${ORV_LO_SDK_DIR}/lib)

set(_lo_dir ${CMAKE_CURRENT_SOURCE_DIR}/host/libreoffice)
# Detection, the choice of host and reading stored results from files need no SDK.
target_sources(orv_host PRIVATE ${_lo_dir}/foreign_format.cpp ${_lo_dir}/routing_application.cpp
                              ${_lo_dir}/stored_results.cpp
                              ${_lo_dir}/office_format_code.cpp)

if(ORV_CPPUMAKER AND ORV_UNO_INCLUDE AND ORV_UNO_CPPU AND ORV_UNO_CPPUHELPER AND ORV_UNO_SAL
   AND EXISTS ${ORV_LO_PROGRAM_DIR}/types.rdb AND EXISTS ${ORV_LO_PROGRAM_DIR}/types/offapi.rdb)
  message(STATUS "LibreOffice host: with the UNO SDK at ${ORV_LO_SDK_DIR}")
  set(_uno_types
    com.sun.star.beans.PropertyValue com.sun.star.beans.XPropertySet
    com.sun.star.bridge.UnoUrlResolver com.sun.star.bridge.XUnoUrlResolver
    com.sun.star.connection.NoConnectException
    com.sun.star.container.XIndexAccess com.sun.star.container.XNamed
    com.sun.star.document.MacroExecMode com.sun.star.document.UpdateDocMode
    com.sun.star.frame.Desktop com.sun.star.frame.XComponentLoader com.sun.star.frame.XDesktop2
    com.sun.star.frame.XModel com.sun.star.frame.XStorable
    com.sun.star.lang.Locale com.sun.star.lang.XMultiServiceFactory
    com.sun.star.lang.XMultiComponentFactory com.sun.star.lang.XSingleComponentFactory
    com.sun.star.lang.XTypeProvider com.sun.star.lang.XComponent
    com.sun.star.registry.XSimpleRegistry
    com.sun.star.sheet.CellFlags com.sun.star.sheet.XCellRangeAddressable
    com.sun.star.sheet.XCellRangeData com.sun.star.sheet.XCellRangeFormula
    com.sun.star.sheet.XCellRangesQuery
    com.sun.star.sheet.XSheetCellRangeContainer com.sun.star.sheet.XSheetCellRanges
    com.sun.star.sheet.XSpreadsheet com.sun.star.sheet.XSpreadsheetDocument
    com.sun.star.sheet.XSpreadsheetView com.sun.star.sheet.XUniqueCellFormatRangesSupplier
    com.sun.star.table.CellRangeAddress com.sun.star.table.XCell com.sun.star.text.XTextRange
    com.sun.star.uno.XComponentContext com.sun.star.uno.XWeak com.sun.star.uno.XAggregation
    com.sun.star.uno.DeploymentException
    com.sun.star.util.CellProtection com.sun.star.util.Date com.sun.star.util.NumberFormat
    com.sun.star.util.XCloseable com.sun.star.util.XNumberFormats
    com.sun.star.util.XNumberFormatsSupplier com.sun.star.util.XProtectable)
  list(TRANSFORM _uno_types PREPEND "-T" OUTPUT_VARIABLE _uno_type_args)
  set(_uno_out ${CMAKE_CURRENT_BINARY_DIR}/uno_headers)
  add_custom_command(
    OUTPUT ${_uno_out}/stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${_uno_out}
    COMMAND ${ORV_CPPUMAKER} -Gc -O${_uno_out} ${_uno_type_args}
            ${ORV_LO_PROGRAM_DIR}/types.rdb ${ORV_LO_PROGRAM_DIR}/types/offapi.rdb
    COMMAND ${CMAKE_COMMAND} -E touch ${_uno_out}/stamp
    DEPENDS ${_lo_dir}/LibreOffice.cmake
    COMMENT "Making the LibreOffice UNO headers"
    VERBATIM)
  add_custom_target(orv_uno_headers DEPENDS ${_uno_out}/stamp)
  add_dependencies(orv_host orv_uno_headers)
  file(GLOB _lo_srcs CONFIGURE_DEPENDS ${_lo_dir}/libreoffice_*.cpp)
  list(FILTER _lo_srcs EXCLUDE REGEX "/libreoffice_absent\\.cpp$")
  target_sources(orv_host PRIVATE ${_lo_srcs})
  # The office's headers are not ours: their warnings are not errors here.
  set_source_files_properties(${_lo_srcs} PROPERTIES
    COMPILE_DEFINITIONS "LINUX;UNX;GCC;CPPU_ENV=gcc3"
    COMPILE_OPTIONS "-isystem;${_uno_out};-isystem;${ORV_UNO_INCLUDE}")
  target_link_libraries(orv_host PUBLIC ${ORV_UNO_CPPUHELPER} ${ORV_UNO_CPPU} ${ORV_UNO_SAL})
  # The UNO libraries load the office's own libraries from its program folder.
  target_link_options(orv_host PUBLIC "LINKER:-rpath,${ORV_LO_PROGRAM_DIR}"
                      "LINKER:-rpath-link,${ORV_LO_PROGRAM_DIR}")
else()
  message(STATUS "LibreOffice host: not built (no LibreOffice UNO SDK; install libreoffice-dev)")
  target_sources(orv_host PRIVATE ${_lo_dir}/libreoffice_absent.cpp)
endif()
