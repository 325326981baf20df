# The component model and component streams.
quarvel_test(test_classlib_streams
    SOURCES
        StreamTestClasses.cpp
        ComponentTest.cpp
        CollectionTest.cpp
        Extended80Test.cpp
        StreamValuesTest.cpp
        ComponentStreamTest.cpp
        StreamErrorsTest.cpp
    LINKS qv_classlib)
