#pragma once
// The files that go with a mail of a note: an owner-only folder below the
// temporary folder that holds the attachments until the mail client has
// read them. Attachments are not deleted when the mail is handed over (the
// mail client reads them later); files of the folder that are three days
// old go whenever a new mail is prepared and when the program ends.
#include <QString>

// tempDir + "/mail", created when missing and set to owner-only access
// (0700). Empty when it cannot be made, is a symbolic link, is no folder,
// or belongs to another user.
QString MailAttachmentFolder(const QString& tempDir);
// Deletes the files of the folder that are at least three days old.
void PurgeMailAttachments(const QString& folder);
