# Common build settings shared by every target of the project.
add_library(vantiqa_common INTERFACE)
target_compile_features(vantiqa_common INTERFACE cxx_std_20)
target_compile_options(vantiqa_common INTERFACE -Wall -Wextra)
target_compile_definitions(vantiqa_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_KEYWORDS
    QT_USE_QSTRINGBUILDER)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(VANTIQA_PCH_HEADERS
    <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QVariant>
    <QtCore/QVariantMap> <QtCore/QByteArray> <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo>
    <functional> <memory> <optional> <vector> <string>)
set(VANTIQA_PCH_WIDGET_HEADERS <QtGui/QPainter> <QtGui/QImage> <QtWidgets/QWidget>)

# Test code is compiled without optimisation in every configuration: the libraries under test keep
# their own flags, and the tests' assertions and fixtures gain nothing from -O2 but double its cost in a
# cold build. (The tests' precompiled header must be made with the same option.)
set(VANTIQA_TEST_COMPILE_OPTIONS -O0)

# The precompiled headers are made once per kind of target (model library, widget library, test) and
# shared: a header of its own for each of the hundred-odd targets cost more of a cold build than the
# sources themselves. Each kind is precompiled in a small anchor target whose flags match its users'
# (GCC refuses a header made with -fPIC in a -fPIE compile, so the tests' anchor is an executable).
# _REENTRANT is defined everywhere because some libraries' pkg-config flags add it and the C library's
# headers test it; a header made without it would be refused by those targets.
target_compile_definitions(vantiqa_common INTERFACE _REENTRANT)
function(vantiqa_use_shared_pch target kind)
    if(NOT VANTIQA_PCH)
        return()
    endif()
    set(anchor vantiqa_pch_${kind})
    if(NOT TARGET ${anchor})
        set(source "${CMAKE_BINARY_DIR}/pch/${anchor}.cpp")
        if(kind STREQUAL "test")
            file(WRITE "${source}" "int main() { return 0; }\n")
            add_executable(${anchor} "${source}")
            target_compile_options(${anchor} PRIVATE ${VANTIQA_TEST_COMPILE_OPTIONS})
            target_link_libraries(${anchor} PRIVATE vantiqa_common Qt6::Core GTest::gtest)
            target_precompile_headers(${anchor} PRIVATE ${VANTIQA_PCH_HEADERS} <gtest/gtest.h>)
        else()
            file(WRITE "${source}" "")
            add_library(${anchor} STATIC "${source}")
            if(kind STREQUAL "widgets")
                target_link_libraries(${anchor} PRIVATE vantiqa_common Qt6::Widgets)
                target_precompile_headers(${anchor} PRIVATE ${VANTIQA_PCH_HEADERS} ${VANTIQA_PCH_WIDGET_HEADERS})
            else()
                target_link_libraries(${anchor} PRIVATE vantiqa_common Qt6::Core)
                target_precompile_headers(${anchor} PRIVATE ${VANTIQA_PCH_HEADERS})
            endif()
        endif()
        # The header itself is always made by the compiler: a cached one made in another build folder
        # (the cache is shared between clones) crashes GCC when it loads it.
        set_target_properties(${anchor} PROPERTIES C_COMPILER_LAUNCHER "" CXX_COMPILER_LAUNCHER "")
    endif()
    target_precompile_headers(${target} REUSE_FROM ${anchor})
endfunction()

# Libraries built as a few large translation units (VANTIQA_UNITY): the Qt headers are parsed once per
# batch instead of once per file, which is most of a cold build on a small machine.
function(vantiqa_unity_sources name)
    if(VANTIQA_UNITY)
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    endif()
endfunction()

# Test programs are batched too, in smaller batches: their sources are most of a cold build, and each
# one's helpers live in its own anonymous namespace, where names must not repeat within a batch.
function(vantiqa_unity_test_sources name)
    if(VANTIQA_UNITY)
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
endfunction()

# vantiqa_model_library(name SOURCES ... LIBS ...)
# A library that holds logic only: it may link Qt Core/Gui/Network/DBus but never Qt Widgets.
function(vantiqa_model_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC vantiqa_common ${ARG_LIBS})
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    set_property(TARGET ${name} PROPERTY AUTOMOC ON)
    set_property(GLOBAL APPEND PROPERTY VANTIQA_MODEL_TARGETS ${name})
    vantiqa_use_shared_pch(${name} model)
    vantiqa_unity_sources(${name})
endfunction()

# vantiqa_widget_library(name SOURCES ... LIBS ...)
function(vantiqa_widget_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC vantiqa_common Qt6::Widgets ${ARG_LIBS})
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    set_property(TARGET ${name} PROPERTY AUTOMOC ON)
    vantiqa_use_shared_pch(${name} widgets)
    vantiqa_unity_sources(${name})
endfunction()

# vantiqa_test(name SOURCES ... LIBS ... [NO_QT | CORE] [SANITIZE] [NO_UNITY] [TIMEOUT seconds] [FILTER gtest-filter])
# One GoogleTest executable; every test case becomes its own CTest entry. Each test gets a fresh
# temporary HOME. By default the test main creates a QApplication on the offscreen platform; CORE gives
# a QCoreApplication (an event loop, no GUI), NO_QT no application object at all.
# SANITIZE marks a program of the model and engine libraries: scripts/sanitize builds and runs just
# these (target sanitize_tests, label "sanitize"). The ci preset builds every program with the sanitizers.
# FILTER registers only the matching test cases (a --gtest_filter expression).
# NO_UNITY compiles each source on its own, for programs whose files still repeat helper names.
if(NOT TARGET sanitize_tests)
    add_custom_target(sanitize_tests)
endif()
function(vantiqa_test name)
    cmake_parse_arguments(ARG "NO_QT;CORE;SANITIZE;NO_UNITY" "TIMEOUT;FILTER;SHARDS" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE ${VANTIQA_TEST_COMPILE_OPTIONS})
    if(NOT ARG_NO_UNITY)
        vantiqa_unity_test_sources(${name})
    endif()
    if(ARG_NO_QT)
        target_link_libraries(${name} PRIVATE vantiqa_common vantiqa_test_main_plain ${ARG_LIBS})
    else()
        if(ARG_CORE)
            target_link_libraries(${name} PRIVATE vantiqa_common vantiqa_test_main_core ${ARG_LIBS})
        else()
            target_link_libraries(${name} PRIVATE vantiqa_common vantiqa_test_main_qt ${ARG_LIBS})
        endif()
        set_property(TARGET ${name} PROPERTY AUTOMOC ON)
        vantiqa_use_shared_pch(${name} test)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    # One label only: gtest_discover_tests writes properties unquoted, so a list would split.
    set(labels unit)
    if(ARG_SANITIZE)
        add_dependencies(sanitize_tests ${name})
        set(labels sanitize)
    endif()
    if(VANTIQA_TEST_PER_PROGRAM)
        # Every case in one process: starting a program costs more than most of its cases (the
        # libraries it loads, and a sanitized program's start and leak check), and each case still
        # gets a home of its own from the test main. A skipped case fails the program, as it fails
        # a run of single cases. The longest programs are started first, so that two cores end
        # together.
        set(args)
        if(ARG_FILTER)
            set(args "--gtest_filter=${ARG_FILTER}")
        endif()
        # A long program runs in shards (each a share of its cases, in a process of its own), so
        # that none comes near the timeout on a busy machine and more cores share it; its shards
        # start first, as the program would.
        if(NOT ARG_SHARDS)
            set(ARG_SHARDS 1)
        endif()
        math(EXPR last_shard "${ARG_SHARDS} - 1")
        foreach(shard RANGE ${last_shard})
            set(test_name ${name})
            if(ARG_SHARDS GREATER 1)
                math(EXPR shard_number "${shard} + 1")
                set(test_name ${name}_${shard_number}of${ARG_SHARDS})
            endif()
            add_test(NAME ${test_name} COMMAND ${name} ${args})
            # The timeout is there to end a program that hangs, not to time it: the longest programs
            # take six to eight minutes on an idle machine and five times that with every core busy
            # several times over (the test command is also run side by side with other work).
            set_tests_properties(${test_name} PROPERTIES
                LABELS "${labels}"
                TIMEOUT 3600
                COST ${ARG_TIMEOUT}
                FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
            if(ARG_SHARDS GREATER 1)
                set_tests_properties(${test_name} PROPERTIES
                    ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
            endif()
        endforeach()
        return()
    endif()
    set(filter)
    if(ARG_FILTER)
        set(filter TEST_FILTER "${ARG_FILTER}")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        ${filter}
        PROPERTIES
            LABELS "${labels}"
            TIMEOUT ${ARG_TIMEOUT})
endfunction()

function(_vantiqa_collect_links target out)
    set(seen ${${out}})
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(ilinks ${target} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS links ilinks)
        if(lib AND TARGET ${lib} AND NOT lib IN_LIST seen)
            list(APPEND seen ${lib})
            get_target_property(type ${lib} TYPE)
            get_target_property(imported ${lib} IMPORTED)
            if(NOT imported)
                _vantiqa_collect_links(${lib} seen)
            endif()
        endif()
    endforeach()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails the configuration when a model library reaches Qt Widgets, directly or through another library.
function(vantiqa_check_model_layering)
    get_property(models GLOBAL PROPERTY VANTIQA_MODEL_TARGETS)
    foreach(model IN LISTS models)
        set(all "")
        _vantiqa_collect_links(${model} all)
        foreach(lib IN ITEMS Qt6::Widgets Qt::Widgets)
            if(lib IN_LIST all)
                message(FATAL_ERROR "Model library ${model} links ${lib}; move the widget code beside it.")
            endif()
        endforeach()
    endforeach()
endfunction()

# A gallery draws views into a picture for a look by eye, run by hand: built by the "all" target only
# with VANTIQA_GALLERIES (CI's build leaves them out; a gallery can still be built by its name).
function(vantiqa_gallery name)
    if(NOT VANTIQA_GALLERIES)
        set_property(TARGET ${name} PROPERTY EXCLUDE_FROM_ALL ON)
    endif()
endfunction()

# Every AUTOMOC target runs moc through cmake/moc-project-includes.in (see there why); called once every
# target is defined.
function(vantiqa_moc_project_includes_only)
    get_target_property(real Qt6::moc IMPORTED_LOCATION)
    if(NOT real)
        get_target_property(real Qt6::moc LOCATION)
    endif()
    set(VANTIQA_REAL_MOC "${real}")
    set(wrapper "${CMAKE_BINARY_DIR}/moc-project-includes")
    configure_file("${CMAKE_SOURCE_DIR}/cmake/moc-project-includes.in" "${wrapper}" @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(dirs "${CMAKE_SOURCE_DIR}")
    while(dirs)
        list(POP_FRONT dirs dir)
        get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
        list(APPEND dirs ${subdirs})
        get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(automoc ${target} AUTOMOC)
            if(automoc)
                set_property(TARGET ${target} PROPERTY AUTOMOC_EXECUTABLE "${wrapper}")
            endif()
        endforeach()
    endwhile()
endfunction()
