/*
 * Builds a mailto link from the subject, the body and the device facts and hands it to the
 * platform's URL opener. SendEmail() checks the support address, adds the device text and lets
 * MailUrl() do the line breaks and the escaping.
 */
#include "services/Emailer.h"

#include "core/Handle.h"
#include "core/Log.h"
#include "platform/DeviceInfo.h"
#include "platform/UrlEncoding.h"
#include "platform/UrlOpener.h"
#include "services/ProductSettings.h"

namespace {
engine::Handle<Emailer> g_instance;

std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a bare line feed gets a carriage return: "a\nb" becomes "a\r\nb", while an existing
        // "\r\n" is not doubled.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}
} // namespace

Emailer* Emailer::Instance() { return g_instance.Get(); }

void Emailer::OnCreate() {
    // Once the first Emailer is gone, the next one created takes its place.
    if (!g_instance.Get()) g_instance = engine::Handle<Emailer>(this);
}

void Emailer::OnDestroy() {
    // A later Emailer being destroyed must not clear the handle to the first.
    if (g_instance.Get() == this) g_instance = {};
}

std::string Emailer::MyEscapeURL(std::string_view text) {
    std::string encoded = engine::FormEncode(text);
    std::string out;
    out.reserve(encoded.size() + 16);
    for (char c : encoded) {
        if (c == '+') out += "%20";
        else out += c;
    }
    return out;
}

std::string Emailer::BodyWithDeviceInfo(std::string_view body) {
    const std::string model = deviceModel ? deviceModel() : engine::DeviceModel();
    const std::string os = operatingSystem ? operatingSystem() : engine::OperatingSystemDescription();
    return std::string(body) + "\n\nDevice Info:\n" + model + "\n" + os;
}

std::string Emailer::MailUrl(std::string_view address, std::string_view subject, std::string_view body) {
    // The address goes in unescaped, so it has to be checked before the call, as SendEmail() does.
    // Line breaks are converted before the escaping, which turns each into "%0D%0A".
    return "mailto:" + std::string(address) + "?subject=" + MyEscapeURL(subject) + "&body=" + MyEscapeURL(WithCrLf(body));
}

bool Emailer::SendEmail() {
    const std::string& address = ProductSettings::Current().supportAddress;
    if (address.empty() || !ProductSettings::IsPlainMailAddress(address)) {
        engine::Log::Warning("no support address is set: the support mail cannot be written");
        return false;
    }
    return engine::UrlOpener::Current().Open(MailUrl(address, subject, BodyWithDeviceInfo(body)));
}
