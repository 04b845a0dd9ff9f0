"""Office Open XML packages (Word, Excel, PowerPoint files) built in memory for the tests' and the benchmarks'
messages: parts in a ZIP archive, tied together by relationships."""
import io
import zipfile

DOCX = "application/vnd.openxmlformats-officedocument.wordprocessingml.document"
PPTX = "application/vnd.openxmlformats-officedocument.presentationml.presentation"
XLSX = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
RELATIONSHIP = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def rels(relationships):
    """A relationships part of (id, type, target): the type is the last word of its URI (officeDocument, worksheet)."""
    items = "".join(f'<Relationship Id="{i}" Type="{RELATIONSHIP}/{t}" Target="{target}"/>'
                    for i, t, target in relationships)
    return ('<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
            f'relationships">{items}</Relationships>')


def package(parts):
    """The bytes of a package of {name: text or bytes}, deflated as office programs write them."""
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in parts.items():
            archive.writestr(name, text if isinstance(text, bytes) else text.encode("utf-8"))
    return data.getvalue()
