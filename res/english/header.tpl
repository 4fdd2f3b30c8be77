<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>Lexmora</title>
<style type="text/css">
body { font-family: sans-serif; font-size: 10pt; color: #202020; background-color: #ffffff; }
h1 { font-size: 15pt; color: #2a4d69; }
h2 { font-size: 12pt; color: #2a4d69; margin-top: 14px; }
td { padding: 2px 10px 2px 0px; vertical-align: top; }
td.key { font-weight: bold; white-space: nowrap; }
.note { color: #606060; }
</style>
</head>
<body>
