#pragma once
// The support dialog: a link that writes a mail to the maker's support address and a link to
// the maker's web site. Both addresses are values of the build.
#include <array>
#include <cstdint>

#include "platform/Controls.h"
#include "platform/Form.h"

class FrmReg : public platform::Form, public platform::DefaultInstance<FrmReg> {
  Q_OBJECT
 public:
  FrmReg();
  void Form_Load() override;
  void Form_Unload(int16_t& Cancel) override;

  void Label28_MouseDown(int Button, int Shift, float X, float Y);
  void Label19_MouseDown(int Button, int Shift, float X, float Y);
  void Label28_MouseUp(int Button, int Shift, float X, float Y);
  void Label19_MouseUp(int Button, int Shift, float X, float Y);
  void Label28_Click();  // the support mail
  void Label19_Click();  // the home page

  struct MailResult {
    int32_t a = 0, b = 0, c = 0, d = 0;
  };
  // Hands a new mail to the desktop's mail program; the attachment is not used.
  MailResult SendMail(const QString& MailAddress, const QString& MailSubject, const QString& MailBody,
                      const QString& MailAttach);

  static QString SupportMail();
  static QString WebAddress();

  std::array<platform::ImageBox*, 5> RedButton{};  // 3 and 4: the two link buttons
  platform::Label* Label28 = nullptr;              // "Support and Information"
  platform::Label* Label19 = nullptr;              // "brenix homepage"
  platform::ImageBox* picup = nullptr;             // hidden: the released button picture
  platform::ImageBox* picdown = nullptr;           // hidden: the pressed button picture
  platform::Label* Label3 = nullptr;               // the revision the mail's subject carries

  int16_t LinkFollowed = 0;  // a link was followed: closing leaves the tool windows hidden

 private:
  // The released look, the pause with the dialog on the screen, then the link; false when the
  // dialog was closed during the pause (the link is then not followed).
  bool beginLink(platform::ImageBox* button, platform::Label* caption);
  bool following_ = false;
};
