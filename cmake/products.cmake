# Products and the packages that ship them, in sample/ or in a folder of one's own. KIV_PRODUCTS names such folders
# wherever they lie, each with a CMakeLists.txt of these lines, and docs/products.md shows one.

set(KIV_PRODUCTS "" CACHE STRING "Folders of products of one's own, each with a CMakeLists.txt")

# Where each product's module lies, by product, for the packer: it takes a module from this list alone, so that one
# that an earlier build left in bin/ is never shipped.
set(KIV_PRODUCT_MODULES ${PROJECT_BINARY_DIR}/generated/product_modules.json)

# kiv_product_module(NAME [SOURCES files] [LINK libraries] [DEFINE macros]): the signed module kivNAMEsetupx.dll of the
# product NAME, which a package takes for that product unless its entry names a "module".
function(kiv_product_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINK;DEFINE")
  kiv_module(kiv${name}setupx LINK kiv_api ${arg_LINK} DESCRIPTION "${name} setup" DEFINE ${arg_DEFINE}
             SOURCES ${arg_SOURCES} ${PROJECT_SOURCE_DIR}/src/system/startup/module_exports.def)
  set_property(GLOBAL APPEND PROPERTY KIV_PRODUCT_MODULE_TARGETS kiv${name}setupx)
endfunction()

# kiv_package(NAME DESCRIPTION): the target NAME, which assembles build/NAME/ from the description, a package.json.
# It packs again whenever the description, a file or folder that it names, or a binary of the package changes.
function(kiv_package name description)
  cmake_path(ABSOLUTE_PATH description BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  # At the end, once every product's module is known.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _kiv_package [[${name}]] \
[[${description}]])")
endfunction()

function(_kiv_package name description)
  get_property(modules GLOBAL PROPERTY KIV_PRODUCT_MODULE_TARGETS)
  set(package ${PROJECT_BINARY_DIR}/${name})
  set(depfile ${PROJECT_BINARY_DIR}/generated/${name}.d)
  set(binaries kivsetupx kivsetupapix kivsetupwrkx kivsetupuix kivfmwbasex libcef ${modules})
  # The packing script and the modules whose code shapes the package.
  set(packers setup_package.py params.py names.py html_package.py languages.py plural_rule.py workbench/tree.py
              workbench/shell.py)
  list(TRANSFORM packers PREPEND ${PROJECT_SOURCE_DIR}/tools/)
  add_custom_command(
    OUTPUT ${package}/package.cfg WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM
    DEPENDS ${binaries} ${description} ${packers} ${KIV_PRODUCT_MODULES}
    DEPFILE ${depfile}
    COMMAND ${CMAKE_COMMAND} -E env KIV_BUILD=${PROJECT_BINARY_DIR}
            ${KIV_PYTHON} -m tools.setup_package --replace --depfile ${depfile} ${description} ${package})
  add_custom_target(${name} ALL DEPENDS ${package}/package.cfg)
endfunction()

function(_kiv_write_product_modules)
  get_property(modules GLOBAL PROPERTY KIV_PRODUCT_MODULE_TARGETS)
  list(TRANSFORM modules REPLACE "^kiv(.+)setupx$" "\"\\1\": \"${PROJECT_BINARY_DIR}/bin/\\0.dll\"" OUTPUT_VARIABLE listed)
  list(JOIN listed ", " listed)
  file(CONFIGURE OUTPUT ${KIV_PRODUCT_MODULES} CONTENT "{${listed}}\n")
endfunction()

# The folders of KIV_PRODUCTS, each below build/products/, and the list of modules once all are known.
function(kiv_add_products)
  foreach(folder ${KIV_PRODUCTS})
    cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
    cmake_path(GET folder FILENAME name)
    add_subdirectory(${folder} ${PROJECT_BINARY_DIR}/products/${name})
  endforeach()
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _kiv_write_product_modules)
endfunction()
