#pragma once
// Reading an object's stored definition into an existing component of the
// program (the main window's stream holder and work queries, a window's
// own parts).
//
// The component keeps its own name whatever name the stream stored for
// it: the stored name is another program's or an older save's, while the
// program finds the component by its own name and the next save writes
// it. The stream must load whole: a resource header and one record that
// fills exactly the size the header gives, with nothing after it.

#include <QByteArray>

class TComponent;

// Reads `stored` (resource header and record, as WriteComponentRes writes
// them) into `component`. Raises EReadError saying what is wrong when the
// stream does not load whole (the component may then hold part of it: the
// caller must neither use nor save it); the name is kept in every case.
void ReadStoredComponent(const QByteArray& stored, TComponent* component);
