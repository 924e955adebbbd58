/*
 * Reads a Qt .ts translation file into a flat list of messages in document order. readMessages
 * walks the XML, remembers the last context name and starts a new Message at each message element,
 * which the following source, comment and translation elements then fill in. readText collects an
 * element's text and turns byte elements back into characters. An open or parse failure is
 * reported as a gtest failure, and the messages read so far are still returned.
 */
#pragma once

#include "support/qt_print.h"
#include <QFile>
#include <QString>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <vector>

namespace telvorin::test {

// One message of a translation file (Qt's .ts).
struct Message {
    QString context;
    QString source;
    QString comment;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or none

    QString describe() const {
        return context + u'/' + source + (comment.isEmpty() ? QString() : " (" + comment + u')');
    }
};

// lupdate writes a carriage return as <byte value="xd"/>: "x", then hexadecimal.
inline QString readText(QXmlStreamReader& xml) {
    QString text;
    // Reads up to the end of the current element, skipping the end tag of byte, so "a<byte
    // value="xd"/>b" gives "a", character 13, "b".
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters())
            text += xml.text();
        else if (xml.isStartElement() && xml.name() == u"byte")
            text += QChar(xml.attributes().value("value").mid(1).toUInt(nullptr, 16));
        else if (xml.isEndElement() && xml.name() != u"byte")
            break;
    }
    return text;
}

inline std::vector<Message> readMessages(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    QXmlStreamReader xml(&file);
    std::vector<Message> messages;
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name") {
            // Every message after this takes this context until the next name element.
            context = readText(xml);
        } else if (xml.name() == u"message") {
            messages.push_back({context, {}, {}, {}, {}});
        } else if (xml.name() == u"source") {
            messages.back().source = readText(xml);
        } else if (xml.name() == u"comment") {
            messages.back().comment = readText(xml);
        } else if (xml.name() == u"translation") {
            // The type attribute must be read before readText moves past the translation start
            // tag.
            messages.back().type = xml.attributes().value("type").toString();
            messages.back().translation = readText(xml);
        }
    }
    EXPECT_FALSE(xml.hasError()) << path << ": " << xml.errorString();
    return messages;
}

} // namespace telvorin::test
