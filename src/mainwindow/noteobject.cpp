#include "noteobject.h"

namespace {

TNoteObjectFactory& noteFactory()
{
    static TNoteObjectFactory factory;
    return factory;
}

} // namespace

TNoteTabSheet::TNoteTabSheet(QWidget* parent) : QWidget(parent) {}

TNoteTabSheet::~TNoteTabSheet() = default;

TNoteObject::~TNoteObject() = default;

void SetNoteObjectFactory(TNoteObjectFactory factory)
{
    noteFactory() = std::move(factory);
}

bool HasNoteObjectFactory()
{
    return static_cast<bool>(noteFactory());
}

TNoteObject* CreateNoteObject(TNoteTabSheet* tab, int kind)
{
    if (!noteFactory())
        return nullptr;
    TNoteObject* note = noteFactory()(tab, kind);
    if (note)
        note->Tab = tab;
    return note;
}
