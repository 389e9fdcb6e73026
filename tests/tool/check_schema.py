#!/usr/bin/python3
"""Checks JSON documents against one of the kavsmi tool's schema files.

usage: check_schema.py SCHEMA_FILE < OUTPUT

Standard input holds the tool's output: one JSON document, or one per line
(decode --json). Prints the first problem and exits 1, or exits 0.
Uses Debian's python3-jsonschema.
"""
import json
import sys

import jsonschema


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as schema_file:
        schema = json.load(schema_file)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema, format_checker=validator_class.FORMAT_CHECKER)
    text = sys.stdin.read()
    lines = [line for line in text.splitlines() if line.strip()]
    if not lines:
        print("no JSON document on standard input", file=sys.stderr)
        return 1
    for number, line in enumerate(lines, 1):
        try:
            document = json.loads(line)
        except json.JSONDecodeError as error:
            print(f"line {number}: not JSON: {error}", file=sys.stderr)
            return 1
        problem = jsonschema.exceptions.best_match(validator.iter_errors(document))
        if problem is not None:
            where = "/".join(str(part) for part in problem.absolute_path)
            print(f"line {number}: at /{where}: {problem.message}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
