// The terms of use, one fixed text in English as the company issues it.
#include "context/QVHelper.h"

// The pieces are adjacent literals that the compiler joins into one constant, so each piece
// carries its own trailing space or \n: "for viewing " plus "and marking" needs that space. The
// text bypasses tr5, so changing the language leaves it as it is.
QString QVHelper::getTermsAndConditionsInfo() {
  return QStringLiteral(
      "Terms and conditions\n\n"
      "1. The application is provided to the staff of the company and its contractors for viewing "
      "and marking up the company's drawings. Use it only for that purpose.\n\n"
      "2. Drawings, symbols and forms remain the property of the company. Do not pass them on to "
      "anyone outside the project without the company's consent.\n\n"
      "3. Mark-ups, photos and form entries you make are sent to the company's servers when you "
      "save or export. Check them before you send them.\n\n"
      "4. Keep your user name and password to yourself. Log out on a shared device.\n\n"
      "5. The application is provided as is. Measurements taken on a drawing depend on the scale "
      "set for it; check critical dimensions on site.\n");
}
