#pragma once
// Hands a new mail to the user's mail client, which shows its compose
// window; nothing is sent without the user.
//
// With xdg-email on PATH it is started with an argument list (never a
// shell): "--utf8", "--subject" S, "--body" B, "--attach" F and the
// recipient's address, each only when given. The mail counts as handed
// over when xdg-email exits with 0 (or is still running after a few
// seconds: the mail client it started is then open). Without xdg-email a
// "mailto:" URL with subject and body is opened; a mailto URL cannot carry
// a file, so the body then ends with the attachment's path for the user to
// attach by hand.
//
// The mail client reads the attachment after this returns: callers never
// delete it on return (the temporary folder's clean-up removes it later).
// The sender is the mail client's own account; SenderName and
// SenderAddress are accepted for the callers and not used. A recipient
// address that could be read as an option or holds blanks, commas or
// control characters is left out (the user adds recipients in the client).
#include <QString>

// True when the mail was handed to the mail client; false when no client
// could be started or it reported a failure (the caller shows its message).
bool SendMailMAPI(const QString& subject, const QString& body, const QString& attachmentFile,
                  const QString& senderName = QString(), const QString& senderAddress = QString(),
                  const QString& recipientName = QString(), const QString& recipientAddress = QString());

// The "mailto:" URL of the fallback.
QString MailtoUrl(const QString& subject, const QString& body, const QString& attachmentFile,
                  const QString& recipientAddress);
// True for a plain address "name@host" that is safe to pass as an argument.
bool IsPlainMailAddress(const QString& address);
// How long SendMailMAPI waits for xdg-email to exit (tests shorten it).
void SetMailClientWaitMs(int milliseconds);
