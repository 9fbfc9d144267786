#include "support/pdf_reader.h"

#include <cstdio>
#include <sstream>

namespace talno::testing {
namespace {

// What a shell command wrote on its standard output; `ok` false when it
// failed.
std::string Output(const std::string& command, bool& ok) {
  std::string out;
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) {
    ok = false;
    return out;
  }
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    out.append(buffer, got);
  }
  ok = ::pclose(pipe) == 0;
  return out;
}

std::string Quoted(const std::string& path) {
  std::string quoted = "'";
  for (char c : path)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Field(const std::string& info, const std::string& name) {
  std::istringstream lines(info);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(name + ":", 0) == 0) {
      const size_t value = line.find_first_not_of(' ', name.size() + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
  }
  return {};
}

double Attribute(const std::string& tag, const std::string& name) {
  const size_t at = tag.find(name + "=\"");
  return at == std::string::npos ? -1
                                 : std::stod(tag.substr(at + name.size() + 2));
}

// Undoes the escapes of pdftotext's HTML.
std::string Unescaped(std::string text) {
  const std::pair<const char*, const char*> escapes[] = {{"&lt;", "<"},
                                                         {"&gt;", ">"},
                                                         {"&quot;", "\""},
                                                         {"&apos;", "'"},
                                                         {"&amp;", "&"}};
  for (const auto& [from, to] : escapes) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + 1)) {
      text.replace(at, std::string(from).size(), to);
    }
  }
  return text;
}

std::vector<std::vector<PdfWord>> Words(const std::string& html) {
  std::vector<std::vector<PdfWord>> pages;
  size_t at = 0;
  while ((at = html.find('<', at)) != std::string::npos) {
    const size_t end = html.find('>', at);
    if (end == std::string::npos) break;
    const std::string tag = html.substr(at, end - at + 1);
    if (tag.rfind("<page ", 0) == 0) {
      pages.emplace_back();
    } else if (tag.rfind("<word ", 0) == 0 && !pages.empty()) {
      const size_t close = html.find("</word>", end);
      if (close == std::string::npos) break;
      pages.back().push_back({Unescaped(html.substr(end + 1, close - end - 1)),
                              Attribute(tag, "xMin"), Attribute(tag, "yMin"),
                              Attribute(tag, "xMax"), Attribute(tag, "yMax")});
    }
    at = end;
  }
  return pages;
}

}  // namespace

PdfDocument ReadPdf(const std::string& path) {
  PdfDocument pdf;
  bool ok = false;
  const std::string info = Output("pdfinfo " + Quoted(path), ok);
  if (!ok) return pdf;
  pdf.read = true;
  pdf.pages = std::stoi("0" + Field(info, "Pages"));
  pdf.page_size = Field(info, "Page size");
  pdf.title = Field(info, "Title");
  pdf.fonts = Output("pdffonts " + Quoted(path), ok);
  pdf.page_words = Words(Output("pdftotext -bbox " + Quoted(path) + " -", ok));
  for (int page = 1; page <= pdf.pages; ++page) {
    const std::string number = std::to_string(page);
    std::string command = "pdftotext -layout -f ";
    command += number;
    command += " -l ";
    command += number;
    command += " " + Quoted(path) + " -";
    pdf.page_text.push_back(Output(command, ok));
  }
  return pdf;
}

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() &&
           (line.back() == ' ' || line.back() == '\r' || line.back() == '\f')) {
      line.pop_back();
    }
    if (!line.empty() && line.front() == '\f') line.erase(0, 1);
    lines.push_back(line);
  }
  return lines;
}

}  // namespace talno::testing
