// Encrypted notes of the note object. Until the encrypted-note file form is
// built here, such notes are refused before they are opened (LoadFromFile
// shows "ERROR: Could not open note!"), so nothing of one is ever shown
// half-way or written in another form.
#include "mynote.h"

bool TMyNote::EncryptedNotesSupported()
{
    return false;
}

TMyNote::EncryptedLoad TMyNote::loadEncrypted()
{
    Close();
    return EncryptedLoad::Failed;
}

bool TMyNote::saveEncrypted()
{
    return false;
}
