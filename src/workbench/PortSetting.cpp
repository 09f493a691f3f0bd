/*
 * Converts a port setting to its text form, back again, and into session options. The text splits
 * at the first colon into a kind and a detail.
 */
#include "workbench/PortSetting.h"

#include "support/TextParse.h"

namespace lpt::workbench {

std::string PortText(const PortSetting& port) {
  switch (port.kind) {
    case PortSetting::Kind::Auto:
      return "auto";
    case PortSetting::Kind::Direct:
      return "direct";
    case PortSetting::Kind::Ppdev:
      return port.detail.empty() ? "ppdev" : "ppdev:" + port.detail;
    case PortSetting::Kind::Sim:
      return port.detail.empty() ? "sim" : "sim:" + port.detail;
  }
  return "auto";
}

PortSetting PortSettingFrom(const std::string& text) {
  // Only the kind is lowered; the detail keeps its case and any further colons. Without a colon,
  // the whole text is the kind.
  const std::string kind = Lower(text.substr(0, text.find(':')));
  const std::string rest =
      text.find(':') == std::string::npos ? "" : text.substr(text.find(':') + 1);
  if (kind == "direct") return {PortSetting::Kind::Direct, rest};
  if (kind == "ppdev") return {PortSetting::Kind::Ppdev, rest};
  if (kind == "sim") return {PortSetting::Kind::Sim, rest};
  return {};
}

SessionOptions SessionOptionsFor(const PortSetting& port) {
  SessionOptions options;
  options.port = PortText(port);
  // PortText leaves the base out of "direct", so it has to travel in its own field.
  if (port.kind == PortSetting::Kind::Direct && !port.detail.empty()) options.base = port.detail;
  return options;
}

}  // namespace lpt::workbench
