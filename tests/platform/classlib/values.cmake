# Value types, formats, colours, fonts and UI services of the class library.
quarvel_test(test_classlib_values
    SOURCES
        VariantTest.cpp
        DateTimeTest.cpp
        FormatTest.cpp
        ColorTest.cpp
        FontTest.cpp
        UiServiceTest.cpp
    LINKS qv_classlib)
