#pragma once

// The encryption of a password-protected .accdb: the encryption description kept in the first page
// (RC4 CryptoAPI or agile AES), the password check against its verifier, and the pages decrypted in
// memory.

#include <string>
#include <string_view>

namespace orvik {

enum class Dechiffrement { Dechiffre, MotDePasseFaux, NonPrisEnCharge };

// The file's bytes, decrypted in place: pages after the first, and the header's encoding key cleared
// so that the result reads as a plain base.
Dechiffrement dechiffrerAce(std::string& fichier, std::string_view motDePasseUtf8);

}  // namespace orvik
