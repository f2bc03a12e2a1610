#pragma once
// Blowfish text encryption for encrypted notes, and the check text of a number.
//
// Everything here works on byte strings; no text encoding is applied. Each call
// builds and keys its own cipher state, so the functions are safe to call from
// any thread.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The 32 characters that NumberToCheckText writes, one per 5-bit digit. Writer
// and reader of encrypted notes depend on this exact table: never change it.
inline constexpr char CheckTextAlphabet[] = "K7M2QW9RTX4BPN8DZH3VJ6FLC5GS1YEA";
// The character put in front of short check texts: the alphabet's eleventh.
inline constexpr char CheckTextPadding = CheckTextAlphabet[10];
// Minimum length of a check text.
inline constexpr int CheckTextMinLength = 7;
// The fixed number that the encrypted-note code adds to the password length
// before it turns the sum into its check-text key (the sum wraps at 2^32).
// Stored files depend on it: never change it.
inline constexpr quint32 CheckTextConstant = 0x5A3C96E1u;

// Cipher frames are at least this long and a multiple of the block size.
inline constexpr int BlowfishMinFrame = 64;
inline constexpr int BlowfishBlockSize = 8;

// The key as the text functions use it: extended with "X" to at least 16
// bytes, cut to the first 56 bytes when longer.
QByteArray BlowfishKeyText(const QByteArray& key);

// Encrypt or decrypt a buffer in place in electronic-code-book mode with the
// raw key bytes (1..56 bytes used; a longer key is cut). A buffer whose length
// is not a multiple of 8 is processed through a zero-padded copy of which the
// first bytes are copied back. False (buffer unchanged) for an empty key.
bool BlowfishEncryptBuffer(QByteArray& buffer, const QByteArray& key);
bool BlowfishDecryptBuffer(QByteArray& buffer, const QByteArray& key);

// Cipher text of Plain under Key: a frame of the plain length as 8 upper-case
// hexadecimal digits, the plain bytes, random bytes from the system's
// cryptographic generator up to 64 bytes, then "X" up to a multiple of 8, all
// encrypted. Empty on any failure.
QByteArray EncryptText(const QByteArray& plain, const QByteArray& key);

// The plain text of a frame written by EncryptText. Empty on any failure, for
// instance a length field that is not hexadecimal after decrypting with a
// wrong key; callers recognise a wrong key by their own check sums.
QByteArray DecryptText(const QByteArray& cipher, const QByteArray& key);

// The number in base 32 over CheckTextAlphabet, least significant digit
// first, with CheckTextPadding in front up to CheckTextMinLength characters.
QString NumberToCheckText(quint32 number);
