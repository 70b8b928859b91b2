#pragma once
// The bytes of a multipart/form-data body around the parameter data. Names
// and file paths arrive already converted to narrow text.

#include <string>

namespace Kesto::multipart {

// A double quote, CR or LF inside a quoted field would end the field or the
// header line early; they are sent as %22, %0D and %0A, as browsers do.
std::string QuoteSafe(const std::string& bytes);

// "--" B CRLF, Content-Disposition with name and filename, Content-Type, CRLF CRLF.
std::string FileHead(const std::string& boundary, const std::string& name, const std::string& path,
                     const std::string& mimeType);
// "--" B CRLF, Content-Disposition with name, CRLF CRLF.
std::string TextHead(const std::string& boundary, const std::string& name);
// After the last parameter: "--" B "--" CRLF.
std::string Closing(const std::string& boundary);
// The whole body of a form without parameters: CRLF "--" B "--" CRLF.
std::string EmptyForm(const std::string& boundary);

inline constexpr char kPartEnd[] = "\r\n";

}  // namespace Kesto::multipart
