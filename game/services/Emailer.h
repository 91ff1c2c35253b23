#pragma once
// Composes a support mail in the player's mail client: the content's subject and body, with the
// device's model and operating system appended, to the product's support address. Every value is
// percent-encoded, so nothing typed in the content or reported by the device can add a header or
// change the recipient.
#include <functional>
#include <string>
#include <string_view>

#include "content/TypeBuilder.h"
#include "core/Component.h"

class Emailer : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<Emailer>& t) {
        t.Field("subject", &Emailer::subject);
        t.Field("body", &Emailer::body);
    }
    std::string_view TypeName() const override { return "Emailer"; }

    std::string subject; // the mail's subject line
    std::string body;    // the text above the device information

    // The first Emailer made; later ones do not replace it.
    static Emailer* Instance();

    // Opens the mail link (see MailUrl) through the platform's URL opener; false when there is no
    // support address or the link was not opened.
    bool SendEmail();

    // Form-encodes the text, then writes every "+" (an encoded space) as "%20", so mail clients show
    // spaces; a typed "+" stays "%2B".
    static std::string MyEscapeURL(std::string_view text);
    // "mailto:" + address + "?subject=" + escaped subject + "&body=" + escaped body. Line breaks of
    // the body are sent as CR LF, as mail links require.
    static std::string MailUrl(std::string_view address, std::string_view subject, std::string_view body);
    // body + "\n\nDevice Info:\n" + model + "\n" + operating system.
    static std::string BodyWithDeviceInfo(std::string_view body);

    // Where the device facts come from (the platform's; tests set their own).
    static inline std::function<std::string()> deviceModel;
    static inline std::function<std::string()> operatingSystem;

protected:
    void OnCreate() override;
    void OnDestroy() override;
};
